/*
 * Blocks the calling thread for at least the given time, through standard-library sleeps.
 */
#include "CSleep.h"
#include <chrono>
#include <thread>

void CSleep::ms(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void CSleep::us(int microseconds)
{
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

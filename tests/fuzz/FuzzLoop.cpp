// The fuzz targets' driver where clang, and with it libFuzzer, is missing:
// runs every input of the corpus directories and files given, then, for
// -max_total_time seconds, inputs made by mutating corpus inputs with a
// seeded random generator (no coverage guidance). Understands the libFuzzer
// flags the test command passes (-runs, -max_total_time, -seed, -max_len)
// and ignores the others, so the same command line serves both drivers.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {
using Input = std::vector<uint8_t>;

struct Options {
    long runs = -1;            // mutated inputs; -1: as many as the time allows
    long seconds = 0;
    unsigned seed = 0;
    size_t maxLen = 512;
    std::vector<std::string> paths;
};

Options parse(int argc, char** argv)
{
    Options o;
    o.seed = unsigned(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&a](const char* flag) { return std::strtol(a.c_str() + std::strlen(flag), nullptr, 10); };
        if (a.rfind("-runs=", 0) == 0)
            o.runs = value("-runs=");
        else if (a.rfind("-max_total_time=", 0) == 0)
            o.seconds = value("-max_total_time=");
        else if (a.rfind("-seed=", 0) == 0)
            o.seed = unsigned(value("-seed="));
        else if (a.rfind("-max_len=", 0) == 0)
            o.maxLen = size_t(value("-max_len="));
        else if (a[0] != '-')
            o.paths.push_back(a);
    }
    return o;
}

Input readFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return Input(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void load(const std::string& path, std::vector<Input>& corpus)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        corpus.push_back(readFile(path));
        return;
    }
    DIR* dir = ::opendir(path.c_str());
    std::vector<std::string> names;
    while (dirent* e = dir ? ::readdir(dir) : nullptr)
        if (e->d_name[0] != '.')
            names.push_back(path + "/" + e->d_name);
    if (dir)
        ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& n : names)
        load(n, corpus);
}

// Each input in a buffer of its own exact size, so a read past its end is
// seen by the address sanitizer.
void run(const Input& in)
{
    std::vector<uint8_t> copy(in);
    LLVMFuzzerTestOneInput(copy.empty() ? nullptr : copy.data(), copy.size());
}

class Mutator {
public:
    Mutator(unsigned seed, size_t maxLen) : rng(seed), maxLen(maxLen) {}
    Input next(const std::vector<Input>& corpus)
    {
        Input in = corpus.empty() ? Input() : corpus[pick(corpus.size())];
        const int edits = 1 + int(pick(4));
        for (int i = 0; i < edits; ++i)
            edit(in, corpus);
        if (in.size() > maxLen)
            in.resize(maxLen);
        return in;
    }

private:
    size_t pick(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : 0; }
    uint8_t anyByte()
    {
        // the frame's own marker and type bytes come up often
        static const uint8_t marks[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xC2, 0xC4};
        return pick(2) ? marks[pick(sizeof marks)] : uint8_t(pick(256));
    }
    void edit(Input& in, const std::vector<Input>& corpus)
    {
        const size_t at = pick(in.size() + 1);
        switch (pick(6)) {
        case 0: if (at < in.size()) in[at] ^= uint8_t(1u << pick(8)); break;
        case 1: if (at < in.size()) in[at] = anyByte(); break;
        case 2: in.insert(in.begin() + long(at), anyByte()); break;
        case 3: if (at < in.size()) in.erase(in.begin() + long(at)); break;
        case 4: in.resize(at); break;
        default: {
            const Input& other = corpus.empty() ? in : corpus[pick(corpus.size())];
            const size_t from = pick(other.size() + 1);
            const Input part(other.begin() + long(from), other.begin() + long(std::min(other.size(), from + 1 + pick(16))));
            in.insert(in.begin() + long(at), part.begin(), part.end());
            break;
        }
        }
    }

    std::mt19937 rng;
    size_t maxLen;
};
}

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    const Options o = parse(argc, argv);
    std::vector<Input> corpus;
    for (const std::string& p : o.paths)
        load(p, corpus);
    for (const Input& in : corpus)
        run(in);
    std::printf("loop: ran %zu corpus inputs\n", corpus.size());
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(o.seconds);
    Mutator m(o.seed, o.maxLen);
    long done = 0;
    while ((o.runs < 0 && std::chrono::steady_clock::now() < end) || (o.runs >= 0 && done < o.runs)) {
        run(m.next(corpus));
        ++done;
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("loop: %ld mutated inputs in %.1f s, seed %u\n", done, took, o.seed);
    return 0;
}

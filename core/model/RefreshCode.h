#pragma once

// First argument of IDISPWIDGET::refresh / IDEVICE::broadcastRefresh.
// Replies raise the low codes and 224 + block; the windows raise the rest.
// A program-block read of block k raises 224 + k, so blocks 1, 4, 6 and 7
// share their codes with cmd_read_block1, cmd_reload, cmd_band_select and
// cmd_hp_freq, and every display reacts to them alike.
enum RefreshCode : int {
    cmd_search = 1,
    cmd_connect = 2,
    cmd_disconnect = 3,
    cmd_panel_lock = 16,
    cmd_eq_bypass = 34,
    cmd_read_level = 160,
    cmd_read_proginfo = 224,
    cmd_read_block1 = 225,
    cmd_read_block2 = 226,
    cmd_read_block3 = 227,
    cmd_reload = 228,
    cmd_read_block5 = 229,
    cmd_band_select = 230,
    cmd_hp_freq = 231,
    cmd_hp_type = 232,
    cmd_lp_freq = 233,
    cmd_lp_type = 234,
    cmd_crossover = 235,
    cmd_curve_update = 236,
    cmd_output_mode = 238,
    cmd_read_progname = 243,
    cmd_start_testload = 244,
};

// AddressSanitizer's defaults for the fuzz targets linked with this file
// (ASAN_OPTIONS still overrides them). Freed memory waits in a quarantine of
// 32 MB instead of 256 MB before reuse: one input frees far less than that,
// so a use after free within an input, or an input or two later, is still
// caught, and the process no longer cycles a quarter gigabyte of memory,
// which cost about half of each input's time.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=32"; }

#pragma once
// libFuzzer makes inputs of at most 4096 bytes unless told otherwise, far
// below most readers' caps, and it reads its flags only after
// LLVMFuzzerInitialize: a target calls this there with its reader's cap, so
// that inputs reach one byte past it (the largest accepted input and the
// first refused one) however the target is run. A -max_len given on the
// command line wins.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline void AllowInputsUpTo(std::size_t cap, int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i)
        if (std::string_view((*argv)[i]).starts_with("-max_len=")) return;
    static std::string flag;
    static std::vector<char*> arguments;
    flag = "-max_len=" + std::to_string(cap + 1);
    arguments.assign(*argv, *argv + *argc);
    arguments.push_back(flag.data());
    arguments.push_back(nullptr);
    *argv = arguments.data();
    ++*argc;
}

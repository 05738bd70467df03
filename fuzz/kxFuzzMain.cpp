// The driver of a fuzz target in a build without libFuzzer (gcc, the CI's
// build): the target's LLVMFuzzerTestOneInput runs on every input file
// named (a folder: each file in it, in name order), then on variations of
// those inputs (bytes flipped, set, inserted, removed, repeated, pieces of
// two inputs joined) for the time given, so that the test run exercises
// every target a few seconds. It takes the arguments libFuzzer takes for
// the same work:
//   fuzz_x [-max_total_time=S] [-runs=N] [-seed=N] [-max_len=N] FILE|FOLDER...
// The variations are the same from run to run for a given seed (1 unless
// given). An input that ends the program (a failed check, a sanitizer's
// report, an exception that escapes) is written first to "crash-<n>" in the
// working folder; the target run with that file alone repeats it.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using TInput = std::vector<uint8_t>;

// The input being run, for the handler of a fatal signal.
const TInput* g_current = nullptr;

// Writes the input being run to "crash-<pid>"; only calls that are safe in
// a signal handler.
void WriteCurrentInput()
{
    if (!g_current) return;
    char name[64];
    const int n = std::snprintf(name, sizeof name, "crash-%ld", static_cast<long>(::getpid()));
    if (n <= 0) return;
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    size_t done = 0;
    while (done < g_current->size()) {
        const ssize_t w = ::write(fd, g_current->data() + done, g_current->size() - done);
        if (w <= 0) break;
        done += static_cast<size_t>(w);
    }
    ::close(fd);
    static const char text[] = "fuzz: the input that stopped the program is in crash-<pid>\n";
    [[maybe_unused]] const ssize_t w = ::write(2, text, sizeof text - 1);
}

extern "C" void OnFatalSignal(int signal)
{
    WriteCurrentInput();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void Run(const TInput& input)
{
    g_current = &input;
    LLVMFuzzerTestOneInput(input.data(), input.size());
    g_current = nullptr;
}

TInput ReadFile(const std::filesystem::path& path)
{
    std::ifstream f(path, std::ios::binary);
    return TInput(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// One variation of a corpus input.
TInput Vary(const std::vector<TInput>& corpus, std::mt19937_64& random, size_t maxLen)
{
    TInput x = corpus.empty() ? TInput() : corpus[random() % corpus.size()];
    static const uint8_t interesting[] = {0,   1,   9,   10,  13,  32,  '0', '9', '-', '+', '.', ',', '(', ')', '^', '*',
                                          '/', '[', ']', 'A', 'z', 127, 128, 0xC3, 0xE2, 0xED, 0xEF, 0xF0, 0xFE, 0xFF};
    const int steps = 1 + static_cast<int>(random() % 4);
    for (int s = 0; s < steps; ++s) {
        const size_t at = x.empty() ? 0 : random() % (x.size() + 1);
        switch (random() % 7) {
        case 0: // flip a bit
            if (!x.empty()) x[random() % x.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
            break;
        case 1: // set a byte to a telling value
            if (!x.empty()) x[random() % x.size()] = interesting[random() % sizeof interesting];
            break;
        case 2: // insert a byte
            x.insert(x.begin() + static_cast<std::ptrdiff_t>(at), random() % 2 ? interesting[random() % sizeof interesting]
                                                                                : static_cast<uint8_t>(random()));
            break;
        case 3: // remove a piece
            if (!x.empty()) {
                const size_t from = random() % x.size();
                const size_t count = 1 + random() % std::min<size_t>(8, x.size() - from);
                x.erase(x.begin() + static_cast<std::ptrdiff_t>(from), x.begin() + static_cast<std::ptrdiff_t>(from + count));
            }
            break;
        case 4: // repeat a piece
            if (!x.empty()) {
                const size_t from = random() % x.size();
                const size_t count = 1 + random() % std::min<size_t>(16, x.size() - from);
                const TInput piece(x.begin() + static_cast<std::ptrdiff_t>(from),
                                   x.begin() + static_cast<std::ptrdiff_t>(from + count));
                x.insert(x.begin() + static_cast<std::ptrdiff_t>(at), piece.begin(), piece.end());
            }
            break;
        case 5: // join the start of this one and the end of another
            if (!corpus.empty()) {
                const TInput& other = corpus[random() % corpus.size()];
                const size_t from = other.empty() ? 0 : random() % other.size();
                x.resize(at);
                x.insert(x.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
            }
            break;
        default: // change a digit
            for (size_t i = 0; i < x.size(); ++i) {
                uint8_t& c = x[(at + i) % x.size()];
                if (c >= '0' && c <= '9') {
                    c = static_cast<uint8_t>('0' + random() % 10);
                    break;
                }
            }
            break;
        }
    }
    if (x.size() > maxLen) x.resize(maxLen);
    return x;
}

bool Option(const std::string& arg, const char* name, long long& value)
{
    const std::string prefix = std::string("-") + name + "=";
    if (arg.compare(0, prefix.size(), prefix) != 0) return false;
    value = std::atoll(arg.c_str() + prefix.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    for (const int s : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(s, OnFatalSignal);
    long long seconds = 0, runs = -1, seed = 1, maxLen = 4096;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (Option(arg, "max_total_time", seconds) || Option(arg, "runs", runs) || Option(arg, "seed", seed) ||
            Option(arg, "max_len", maxLen))
            continue;
        if (!arg.empty() && arg[0] == '-') continue; // libFuzzer's other options
        const std::filesystem::path path(arg);
        if (std::filesystem::is_directory(path)) {
            std::vector<std::filesystem::path> inFolder;
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file()) inFolder.push_back(entry.path());
            std::sort(inFolder.begin(), inFolder.end());
            files.insert(files.end(), inFolder.begin(), inFolder.end());
        } else {
            files.push_back(path);
        }
    }
    std::vector<TInput> corpus;
    for (const auto& path : files) {
        corpus.push_back(ReadFile(path));
        Run(corpus.back());
    }
    Run(TInput());
    std::mt19937_64 random(static_cast<uint64_t>(seed));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    long long done = 0;
    while ((runs < 0 || done < runs) && (runs >= 0 || std::chrono::steady_clock::now() < end)) {
        Run(Vary(corpus, random, static_cast<size_t>(std::max(1LL, maxLen))));
        ++done;
    }
    std::printf("fuzz: %zu inputs and %lld variations run\n", corpus.size() + 1, done);
    return 0;
}

// Stand-in for the client's feedback program ("feedback.exe"): prints the arguments of
// its command line, one per line, and exits. Started with a command line that does not
// begin with its own name, as the plug-in starts it, the first argument is not the
// program's.
#include <cstdio>

int main(int argc, char** argv) {
    std::printf("feedback: %d arguments\n", argc);
    for (int i = 0; i < argc; ++i)
        std::printf("feedback: argument %d: %s\n", i, argv[i]);
    std::fflush(stdout);
    return 0;
}

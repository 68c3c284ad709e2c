// Stand-in for the client's feedback program ("feedback.exe"): prints the arguments it
// was started with, one per line, and exits.
#include <cstdio>

int main(int argc, char** argv) {
    std::printf("feedback: started with %d arguments\n", argc - 1);
    for (int i = 1; i < argc; ++i)
        std::printf("feedback: argument %d: %s\n", i, argv[i]);
    std::fflush(stdout);
    return 0;
}

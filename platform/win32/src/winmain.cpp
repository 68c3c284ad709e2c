// The platform's entry of a GUI program: hands the arguments after the program name to
// WinMain as one command line, as Windows does.
#include <windows.h>

#include <string>

int main(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (!line.empty())
            line += ' ';
        bool quote = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
        line += quote ? '"' + arg + '"' : arg;
    }
    return WinMain(GetModuleHandleA(nullptr), nullptr, line.data(), SW_SHOWNORMAL);
}

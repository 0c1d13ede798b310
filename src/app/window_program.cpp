/*
 * Builds a runner that replaces the current process with the window program, passing the same
 * arguments.
 */
#include "app/window_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <utility>

namespace tessaport {

TDBToDB::TWindowRunner WindowProgramRunner(std::vector<std::string> argv, std::string windowProgramName) {
    return [argv = std::move(argv), name = std::move(windowProgramName)](TDBToDB&) -> int {
        std::error_code error;
        // The window program is looked for beside the running executable. If the /proc link cannot
        // be read, the folder of argv[0] is used instead.
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        const std::filesystem::path folder =
            error ? std::filesystem::path(argv.empty() ? std::string() : argv.front()).parent_path() : self.parent_path();
        const std::string window = (folder / name).string();
        std::vector<char*> arguments;
        arguments.reserve(argv.size() + 1);
        for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
        arguments.push_back(nullptr);
        // Buffered output is flushed first because execv discards the old process image along with
        // anything still in its buffers.
        std::cout.flush();
        std::cerr.flush();
        execv(window.c_str(), arguments.data());
        std::cerr << "The window program " << window << " could not be started: " << std::strerror(errno)
                  << std::endl;
        // This is reached only when execv fails.
        return 2;
    };
}

}  // namespace tessaport

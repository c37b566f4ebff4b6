#pragma once
// avrprog-sim started as its own process on a pseudo-terminal, with a ports folder of
// its own, so the station opens it as "COM1" through the real serial layer. For the
// end-to-end tests and the benchmarks; header-only, as neither links more than this.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

class SimulatorProcess {
public:
    // Starts the program (avrprog-sim) with the given options plus "--port COM1" and
    // waits for the terminal's path. XDG_CONFIG_HOME of this process points at the
    // private folder until destruction.
    SimulatorProcess(const std::string& program, const std::vector<std::string>& options)
    {
        config_ = std::filesystem::temp_directory_path() / ("avrprog-sim-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(config_);
        const char* saved = std::getenv("XDG_CONFIG_HOME");
        hadConfig_ = saved != nullptr;
        if (saved)
            savedConfig_ = saved;
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);

        int out[2];
        if (pipe(out) != 0)
            throw std::runtime_error("pipe");
        std::vector<std::string> args {program, "--port", "COM1"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (failed != 0) {
            close(out[0]);
            throw std::runtime_error("cannot start avrprog-sim");
        }
        // The first line is the terminal's path; by then the ports-folder link exists.
        char c = 0;
        pollfd pfd {out[0], POLLIN, 0};
        while (poll(&pfd, 1, 10'000) > 0 && read(out[0], &c, 1) == 1 && c != '\n')
            slavePath_.push_back(c);
        close(out[0]);
        if (slavePath_.empty())
            throw std::runtime_error("avrprog-sim printed no terminal path");
    }

    ~SimulatorProcess()
    {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        if (hadConfig_)
            setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(config_, ignored);
    }

    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    const std::string& SlavePath() const { return slavePath_; }

private:
    static inline int counter_ = 0;
    pid_t pid_ = -1;
    std::filesystem::path config_;
    bool hadConfig_ = false;
    std::string savedConfig_;
    std::string slavePath_;
};

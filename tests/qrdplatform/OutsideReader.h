#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/CommandRunner.h"

// Runs a second reader of a format the library writes, on files in a private folder.
class OutsideReader {
  public:
    OutsideReader() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qrd-reader-XXXXXX").string();
        m_dir = ::mkdtemp(tmpl.data()) != nullptr ? tmpl : std::string();
    }
    ~OutsideReader() {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::string file(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const std::string path = m_dir + "/" + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::string path(const std::string& name) const { return m_dir + "/" + name; }
    platform::CommandResult run(const std::vector<std::string>& argv) const {
        platform::RealCommandRunner runner;
        return runner.run(argv);
    }

  private:
    std::string m_dir;
};

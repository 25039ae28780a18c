#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// A fresh folder on the real file system for one test, removed afterwards.
namespace kx::test {

class TempDir {
public:
    explicit TempDir(std::string_view name = "kx");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The folder's path with a trailing separator, as AppPath is kept.
    std::string withSeparator() const;

private:
    std::filesystem::path m_path;
};

// Whole content of a file as bytes; empty when it does not exist.
std::string readBytes(const std::filesystem::path& path);
// The whole content of a file; nothing when no regular file is there.
std::optional<std::string> contentOf(const std::filesystem::path& path);
// Writes bytes to path, creating missing folders.
void writeBytes(const std::filesystem::path& path, std::string_view bytes);

} // namespace kx::test

/*
 * Makes and removes a test's scratch folder, and fills, reads and lists folders so that a test can
 * compare bytes and names. The constructor creates the folder on disk, the destructor deletes it
 * with its content, so paths taken from it are of use while the object lives. The free functions
 * share no state and work on whatever path they get; snapshotOf reads its regular files through
 * readBytes.
 */
#include "TempDir.h"

#include "platform/Platform.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace kx::test {

namespace fs = std::filesystem;

TempDir::TempDir(std::string_view name) {
    std::random_device random;
    for (;;) {
        // A random part leads: Wine makes a short (8.3) name of the first four
        // characters and a hash of three, and two folders of one parent can
        // get the same one, so that a short path names another test's folder.
        m_path = fs::temp_directory_path() / (std::to_string(random()) + "-" + std::string(name) +
                                              "-" + std::to_string(random()));
        // False means that the name is already taken, so another is drawn; other failures throw
        // and end the loop.
        if (fs::create_directory(m_path))
            break;
    }
}

TempDir::~TempDir() {
    // The overloads with an error code keep the destructor from throwing; if the folder cannot be
    // opened, the iterator equals the end and the loop is skipped.
    std::error_code ignored;
    // Read-only leftovers of a test must not keep the folder from going.
    for (auto it = fs::recursive_directory_iterator(m_path, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_path, ignored);
}

std::string TempDir::withSeparator() const {
    return (m_path / "").string();
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::optional<std::string> contentOf(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return std::nullopt;
    // Opening at the end makes the read position the file's size.
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void writeBytes(const fs::path& path, std::string_view bytes) {
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> entriesOf(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Going through char8_t keeps the names UTF-8 whatever the narrow encoding is.
        const std::u8string name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    // Directory iteration has no defined order, so sorting makes results comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> temporaryFilesBelow(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().ends_with(platform::temporarySuffix))
            found.push_back(entry.path().string());
    return found;
}

std::map<std::string, std::string> snapshotOf(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string key = fs::relative(entry.path(), root).generic_string();
        // Links are asked for first because is_directory follows them: a link to a folder would
        // otherwise be recorded as a folder.
        if (entry.is_symlink())
            files[key] = "(link to " + fs::read_symlink(entry.path()).string() + ")";
        else if (entry.is_directory())
            files[key + "/"] = "";
        else if (entry.is_fifo())
            files[key] = "(FIFO)";
        else if (entry.file_size() > (4u << 20))
            files[key] = "(" + std::to_string(entry.file_size()) + " bytes)";
        else
            files[key] = readBytes(entry.path());
    }
    return files;
}

} // namespace kx::test

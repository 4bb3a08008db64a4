#include "convert/convert_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "convert/lotus_to_mrl/lotus_to_mrl.h"
#include "convert/mrl_to_lotus/mrl_to_lotus.h"
#include "platform/files.h"

namespace convert {
namespace {

struct DirectionInfo {
    const char* log;
    const char* extension;
};
constexpr DirectionInfo kDirections[] = {
    {"MRL2WKS.ERR", ".WKS"},  // MrlToLotus
    {"WKS2MRL.ERR", ".MRL"},  // LotusToMrl
};
const DirectionInfo& info(Direction d) { return kDirections[static_cast<int>(d)]; }

// Position of the dot that starts the extension, or npos.
std::size_t extension_dot(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot <= start) return std::string_view::npos;
    return dot;
}

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes the temporary output beside `output`; -1 when it cannot be made or
// the output may not be replaced by this user.
int create_temporary(const std::string& output, std::string& temp_name) {
    struct stat st {};
    mode_t mode;
    if (stat(output.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode) || access(output.c_str(), W_OK) != 0) return -1;
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    temp_name = directory_of(output) + "/." + base_of(output) + ".XXXXXX";
    const int fd = mkstemp(temp_name.data());
    if (fd < 0) return -1;
    if (fchmod(fd, mode) != 0) { /* the default 0600 is safe */ }
    return fd;
}

// The input is opened without blocking and must be a regular file: a FIFO or
// a device is refused (through "Cannot open ") instead of waiting for it.
std::FILE* open_input(const std::string& name) { return platform::files::open_regular_stream(name); }

}  // namespace

Direction direction_of(std::string_view name) {
    const std::size_t dot = extension_dot(name);
    if (dot != std::string_view::npos && dot + 1 < name.size() && (name[dot + 1] == 'W' || name[dot + 1] == 'w'))
        return Direction::LotusToMrl;
    return Direction::MrlToLotus;
}

std::string output_name_for(std::string_view name, Direction direction) {
    const std::size_t dot = extension_dot(name);
    std::string out(dot == std::string_view::npos ? name : name.substr(0, dot));
    out += info(direction).extension;
    return out;
}

const char* log_name(Direction direction) { return info(direction).log; }

Outcome convert_streams(Direction direction, formats::ByteSource& in, formats::ByteSink& out,
                        ConversionLog& log) {
    return direction == Direction::LotusToMrl ? convert_lotus_to_mrl(in, out, log)
                                              : convert_mrl_to_lotus(in, out, log);
}

void convert_one_file(const std::string& name) {
    const Direction direction = direction_of(name);
    std::FILE* log_file = std::fopen(log_name(direction), "ab");
    ConversionLog log = log_file ? ConversionLog(log_file) : ConversionLog();

    log.line_end();
    log.write(name);
    log.write(":");
    log.line_end();

    const std::string output = output_name_for(name, direction);
    std::FILE* input = open_input(name);
    if (!input) {
        log.set_error();
        log.write("Cannot open " + name);
        if (log_file) std::fclose(log_file);
        return;
    }

    std::string temp_name;
    const int fd = create_temporary(output, temp_name);
    std::FILE* out_file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!out_file) {
        if (fd >= 0) {
            close(fd);
            unlink(temp_name.c_str());
        }
        log.set_error();
        log.write("Error creating " + output);
        std::fclose(input);
        if (log_file) std::fclose(log_file);
        return;
    }

    Outcome outcome;
    bool written;
    {
        formats::ByteSource in(input);
        formats::ByteSink out(out_file);
        outcome = convert_streams(direction, in, out, log);
        written = out.flush();
    }
    written = (fsync(fileno(out_file)) == 0) && written;
    written = (std::fclose(out_file) == 0) && written;

    if (outcome == Outcome::Completed) {
        if (!written) {
            // A full disk or a failing device: the old output stays as it was.
            log.set_error();
            log.write("Error writing " + output);
            unlink(temp_name.c_str());
        } else if (std::rename(temp_name.c_str(), output.c_str()) != 0) {
            log.set_error();
            log.write("Error creating " + output);
            unlink(temp_name.c_str());
        } else if (!log.error_flag()) {
            log.write("No errors.");
            log.line_end();
        }
    } else {
        unlink(temp_name.c_str());
    }

    std::fclose(input);
    if (log_file) std::fclose(log_file);
}

}  // namespace convert

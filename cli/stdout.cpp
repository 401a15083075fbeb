/*
 * Buffers a command's standard output and turns a failed write or close into an exit status. Drain
 * empties the buffer through WriteAll whenever it is full or flushed, and the first error stays in
 * error_ until FinishOutput reports it with the diaries noted as saved.
 */
#include "cli/stdout.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/cli.h"

namespace zorvan {

DescriptorOutput::DescriptorOutput(int fd) : fd_(fd) {
    setp(buffer_, buffer_ + sizeof buffer_);
}

DescriptorOutput::~DescriptorOutput() {
    if (!finished_) Drain();
}

int WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes sets no errno and could loop for ever, so it counts as EIO.
        if (n <= 0) return n < 0 ? errno : EIO;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

bool DescriptorOutput::Drain() {
    // After a failure the buffered bytes are dropped, as later ones would leave a gap in the
    // output.
    if (error_ == 0) error_ = WriteAll(fd_, pbase(), static_cast<size_t>(pptr() - pbase()));
    setp(buffer_, buffer_ + sizeof buffer_);
    return error_ == 0;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    // Drain has just emptied the buffer, so the character fits; eof asks for the flush alone.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int DescriptorOutput::sync() {
    return Drain() ? 0 : -1;
}

bool DescriptorOutput::Finish(std::string& error) {
    if (!finished_) {
        Drain();
        // Keeps the destructor and a second call from using the closed descriptor.
        finished_ = true;
        if (::close(fd_) != 0 && error_ == 0) error_ = errno;
    }
    if (error_ == 0) return true;
    error = std::strerror(error_);
    return false;
}

namespace {

std::vector<std::string>& Saved() {
    static std::vector<std::string> saved;
    return saved;
}

} // namespace

void NoteSavedDiary(const std::string& path) {
    Saved().push_back(path);
}

void ForgetSavedDiaries() {
    Saved().clear();
}

const std::vector<std::string>& SavedDiaries() {
    return Saved();
}

int FinishOutput(int status, DescriptorOutput& output, std::ostream& err) {
    std::string error;
    if (output.Finish(error)) return status;
    err << "zorvan-cli: cannot write standard output: " << error << "\n";
    for (const std::string& path : SavedDiaries())
        err << "zorvan-cli: the diary " << path
            << " was saved all the same; only what the command printed is lost\n";
    return status == 0 || status == kExitDamagedDiary ? 1 : status;
}

} // namespace zorvan

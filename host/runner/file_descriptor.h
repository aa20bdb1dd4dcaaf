// An open POSIX file descriptor, closed when its owner goes.
#pragma once

#include <unistd.h>

class FileDescriptor
{
  public:
    // Takes fd, which may be -1 (an open that failed).
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Get() const { return fd_; }

  private:
    int fd_;
};

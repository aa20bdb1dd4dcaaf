// Addresses of local files and of resources on the network, and the streams that read and
// write them. A stream is a handle that owns its transfer or file; a null handle is a failure.
//
// Network input is HTTPS only, over libcurl: peer and name verification always on, the
// authorities of GetCaFile (network_settings.h) trusted when it names a file, redirects
// followed only to https and at most 5 times, 10 s to set up the connection, and a transfer
// that receives no byte for 30 s fails. There is no limit on a transfer's total time.
#pragma once

#include "host/core/filename.h"

#include <cstdio>
#include <memory>

class HttpsTransfer;

class InputStreamRef
{
  public:
    InputStreamRef();
    explicit InputStreamRef(std::unique_ptr<HttpsTransfer> transfer);
    InputStreamRef(InputStreamRef&&) noexcept;
    InputStreamRef& operator=(InputStreamRef&&) noexcept;
    ~InputStreamRef();

    explicit operator bool() const { return transfer_ != nullptr; }

    // Reads the next size bytes into block. False when fewer arrive (the body ends early, the
    // transfer is cut or fails, or no byte comes for 30 s), on a null stream and for a size
    // below 0; block then holds what arrived. Bytes beyond size are not read.
    Bool ReadExactly(void* block, Int64 size);
    // Ends the transfer; the handle is null afterwards.
    void Close();

  private:
    std::unique_ptr<HttpsTransfer> transfer_;
};

class OutputStreamRef
{
  public:
    OutputStreamRef() = default;
    explicit OutputStreamRef(std::FILE* file) : file_(file) {}
    OutputStreamRef(OutputStreamRef&& other) noexcept;
    OutputStreamRef& operator=(OutputStreamRef&& other) noexcept;
    ~OutputStreamRef();

    explicit operator bool() const { return file_ != nullptr; }

    // Appends size bytes of block. False on a null stream, a size below 0, a write the system
    // refuses, or the write a test made fail (HostFailStreamWriteAt).
    Bool Write(const void* block, Int64 size);
    // Writes out what is buffered and closes the file; the handle is null afterwards. False
    // when that fails or the stream is null.
    Bool Close();

  private:
    std::FILE* file_ = nullptr;
};

class Url
{
  public:
    Url() = default;
    // The local file of that name.
    Url(const Filename& file) : text_(file.GetString()) {}

    // Replaces the address by text: with a scheme ("https://host/path") an address on the
    // network, else a local file path.
    void SetUrl(const String& text) { text_ = text; }
    // Adds name as one more path component ("/" and name).
    void Append(const String& name);
    const String& GetUrl() const { return text_; }
    // Whether the address has a scheme, so names no local file.
    Bool IsNetworkAddress() const;

    // An https address: a stream of the body of the server's answer. Null for any other
    // address, when the address has no host, the connection or its verification fails, a
    // redirect is refused, or the final status is not 200.
    InputStreamRef OpenInputStream() const;
    // A local file: a stream that replaces its contents (an existing file is emptied first).
    // Null for a network address or when the file cannot be opened for writing.
    OutputStreamRef OpenOutputStream() const;
    // Deletes the local file; force: also one without write permission; recursive: also a
    // folder with everything in it. False for a network address, a missing file, a folder
    // without recursive, and when the deletion fails.
    Bool IoDelete(Bool force, Bool recursive = false) const;

  private:
    String text_;
};

// Test hooks. HostFailStreamWriteAt(n) makes the n-th output stream write from now on fail
// (1 = the next one); 0 switches failing off. HostSetUrlStallLimit sets the time a transfer
// may go without a byte, in milliseconds (0 restores 30 s).
void HostFailStreamWriteAt(Int64 n);
void HostSetUrlStallLimit(Int64 milliseconds);

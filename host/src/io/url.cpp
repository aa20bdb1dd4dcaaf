/*
 * Opens streams on an address held as text: with a scheme it is read through HttpsTransfer,
 * otherwise it is a file path to write or delete. A failed open answers an empty stream, on which
 * reads and writes fail. Each stream owns its transfer or FILE and releases it on Close or
 * destruction. Two atomics let a caller fail a chosen write or change the stall limit of later
 * opens.
 */
#include "host/io/url.h"

#include "https_transfer.h"

#include <atomic>
#include <filesystem>
#include <utility>

namespace
{

constexpr std::int64_t kConnectMs = 10000;
constexpr std::int64_t kStallMs = 30000;
constexpr std::int32_t kMaxRedirects = 5;

std::atomic<Int64> g_failWriteIn{0};
std::atomic<Int64> g_stallMs{0};

// Counts a write down towards the one a test made fail.
bool WriteFailsNow()
{
    // A failed exchange reloads left, so concurrent writes each take their own number. Set to 3,
    // writes see 3, 2 and 1; the third fails and later ones see 0 and go through.
    Int64 left = g_failWriteIn.load();
    while (left > 0 && !g_failWriteIn.compare_exchange_weak(left, left - 1))
    {
    }
    return left == 1;
}

} // namespace

void HostFailStreamWriteAt(Int64 n)
{
    g_failWriteIn = n > 0 ? n : 0;
}

void HostSetUrlStallLimit(Int64 milliseconds)
{
    g_stallMs = milliseconds > 0 ? milliseconds : 0;
}

InputStreamRef::InputStreamRef() = default;
InputStreamRef::InputStreamRef(std::unique_ptr<HttpsTransfer> transfer)
    : transfer_(std::move(transfer))
{
}
InputStreamRef::InputStreamRef(InputStreamRef&&) noexcept = default;
InputStreamRef& InputStreamRef::operator=(InputStreamRef&&) noexcept = default;
InputStreamRef::~InputStreamRef() = default;

Bool InputStreamRef::ReadExactly(void* block, Int64 size)
{
    if (!transfer_ || size < 0)
        return false;
    // A body that ends early is a failure too, and the bytes read until then are gone from the
    // stream.
    return transfer_->Read(block, size) == size;
}

void InputStreamRef::Close()
{
    transfer_.reset();
}

OutputStreamRef::OutputStreamRef(OutputStreamRef&& other) noexcept
    : file_(std::exchange(other.file_, nullptr))
{
}

OutputStreamRef& OutputStreamRef::operator=(OutputStreamRef&& other) noexcept
{
    // Without this check, moving a stream onto itself would close its file.
    if (this != &other)
    {
        Close();
        file_ = std::exchange(other.file_, nullptr);
    }
    return *this;
}

OutputStreamRef::~OutputStreamRef()
{
    Close();
}

Bool OutputStreamRef::Write(const void* block, Int64 size)
{
    // The countdown comes last, so only writes to an open stream with a valid size use it up.
    if (!file_ || size < 0 || WriteFailsNow())
        return false;
    const auto count = static_cast<std::size_t>(size);
    return count == 0 || std::fwrite(block, 1, count, file_) == count;
}

Bool OutputStreamRef::Close()
{
    if (!file_)
        return false;
    // fclose writes out what is still buffered, so a full disk may show only here.
    return std::fclose(std::exchange(file_, nullptr)) == 0;
}

void Url::Append(const String& name)
{
    text_ += String("/") + name;
}

Bool Url::IsNetworkAddress() const
{
    Int32 pos = 0;
    // Something must stand before "://", so "://x" is a path.
    return text_.FindFirst(String("://"), &pos) && pos > 0;
}

InputStreamRef Url::OpenInputStream() const
{
    if (!IsNetworkAddress())
        return InputStreamRef();
    auto transfer = std::make_unique<HttpsTransfer>();
    HttpsLimits limits;
    limits.connectMs = kConnectMs;
    limits.stallMs = g_stallMs > 0 ? g_stallMs.load() : kStallMs;
    limits.maxRedirects = kMaxRedirects;
    if (!transfer->Open(text_.ToUtf8(), std::string(), limits) || transfer->Status() != 200)
        return InputStreamRef();
    return InputStreamRef(std::move(transfer));
}

OutputStreamRef Url::OpenOutputStream() const
{
    if (IsNetworkAddress() || text_.IsEmpty())
        return OutputStreamRef();
    return OutputStreamRef(std::fopen(text_.ToUtf8().c_str(), "wb"));
}

Bool Url::IoDelete(Bool force, Bool recursive) const
{
    if (IsNetworkAddress() || text_.IsEmpty())
        return false;
    namespace fs = std::filesystem;
    const fs::path path(text_.ToUtf8());
    std::error_code ec;
    // The link itself is examined, so a link to a folder is removed as a link and the folder's
    // contents stay.
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status))
        return false;
    // On an error remove_all answers the largest count, which is above 0, so ec must be checked as
    // well.
    if (fs::is_directory(status))
        return recursive && fs::remove_all(path, ec) > 0 && !ec;
    // POSIX lets a read-only file be removed when its folder is writable, so mode 0444 is refused
    // here unless force is set.
    if (!force && (status.permissions() & fs::perms::owner_write) == fs::perms::none)
        return false;
    return fs::remove(path, ec) && !ec;
}

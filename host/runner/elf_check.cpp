/*
 * Judges a file from one open descriptor, so that every answer concerns the same file even if the
 * path is replaced meanwhile. The size is taken once, then the ELF header is read and passed
 * through identity, table and segment checks. The order matters: header fields mean something only
 * once class and byte order match, and the program headers are read only once their table is known
 * to lie inside the file. The first check to fail writes its reason and ends the run.
 */
#include "elf_check.h"

#include "file_descriptor.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);
using Shdr = ElfW(Shdr);

#if defined(__x86_64__)
constexpr unsigned kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kMachine = EM_AARCH64;
#else
#error "the ELF machine number of this target is not known"
#endif

// Both follow from how the host itself was built: 8-byte pointers give ELFCLASS64, for instance.
constexpr unsigned char kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kByteOrder =
    std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;

// The size of the regular file fd; false for anything else.
bool RegularFileSize(const FileDescriptor& file, std::uint64_t& size)
{
    struct stat info = {};
    if (fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

// Exactly length bytes from offset of file into out.
bool ReadAt(const FileDescriptor& file, std::uint64_t offset, void* out, std::size_t length)
{
    // pread may return fewer bytes than asked, so the loop goes on from where it stopped: of 64
    // bytes wanted at offset 0, a first read of 40 leaves 24 to fetch from offset 40.
    auto* bytes = static_cast<char*>(out);
    while (length > 0)
    {
        const ssize_t got = pread(file.Get(), bytes, length, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file ended early, for example because it shrank after its size was taken.
        // That fails too, since callers need the full length.
        if (got <= 0)
            return false;
        bytes += got;
        offset += static_cast<std::uint64_t>(got);
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

// Whether length bytes from offset lie inside a file of size bytes (no overflow on hostile
// offsets).
bool RangeInside(std::uint64_t offset, std::uint64_t length, std::uint64_t size)
{
    // The first test keeps size - offset from wrapping, and offset + length is never formed
    // because it could wrap. With size 100 and offset 90, a length of 10 fits and 11 does not; an
    // empty range at offset 100 is inside.
    return offset <= size && length <= size - offset;
}

// Returns false so that a check can set its reason and leave in one statement.
bool Fail(std::string& problem, std::string text)
{
    problem = std::move(text);
    return false;
}

// The identification bytes and the fields that say what the file is.
bool CheckIdentity(const Ehdr& header, std::uint64_t size, std::string& problem)
{
    // Tested before the header size, so a short text file is reported as not being ELF, and only a
    // file that starts with the magic is called cut short.
    if (size < SELFMAG || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return Fail(problem, "the file is not an ELF file (no ELF magic)");
    if (size < sizeof(Ehdr))
        return Fail(problem, "the file is cut short: " + std::to_string(size) +
                                 " bytes, less than the ELF header's " +
                                 std::to_string(sizeof(Ehdr)));
    if (header.e_ident[EI_CLASS] != kClass)
        return Fail(problem, std::string("the file is a ") +
                                 (header.e_ident[EI_CLASS] == ELFCLASS32 ? "32" : "non-64") +
                                 "-bit ELF file; this host loads " +
                                 std::to_string(sizeof(void*) * 8) + "-bit ones");
    // Must come before the multi-byte fields are used, as they are read in this process's byte
    // order: machine 62 stored the other way round would read as 15872.
    if (header.e_ident[EI_DATA] != kByteOrder)
        return Fail(problem, "the file is an ELF file of the other byte order");
    if (header.e_machine != kMachine)
        return Fail(problem, "the file is built for ELF machine " +
                                 std::to_string(header.e_machine) + "; this host runs on machine " +
                                 std::to_string(kMachine));
    if (header.e_type != ET_DYN)
        return Fail(problem, "the file is not a shared object (ELF type " +
                                 std::to_string(header.e_type) + ")");
    return true;
}

// Both header tables lie inside the file and have the entry sizes of this class.
bool CheckTables(const Ehdr& header, std::uint64_t size, std::string& problem)
{
    if (header.e_phnum > 0 && header.e_phentsize != sizeof(Phdr))
        return Fail(problem, "the file has program header entries of " +
                                 std::to_string(header.e_phentsize) + " bytes, not " +
                                 std::to_string(sizeof(Phdr)));
    // The count is a 16-bit field widened to 64 bits, so the product cannot overflow: at most
    // 65535 entries of 56 bytes in the 64-bit class.
    if (!RangeInside(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(Phdr), size))
        return Fail(problem,
                    "the file is cut short or damaged: its program header table lies outside the "
                    "file (" +
                        std::to_string(size) + " bytes)");
    // Loading works from program headers, so a file without a section header table is accepted.
    if (header.e_shoff == 0 || header.e_shnum == 0)
        return true;
    if (header.e_shentsize != sizeof(Shdr))
        return Fail(problem, "the file has section header entries of " +
                                 std::to_string(header.e_shentsize) + " bytes, not " +
                                 std::to_string(sizeof(Shdr)));
    if (!RangeInside(header.e_shoff, std::uint64_t{header.e_shnum} * sizeof(Shdr), size))
        return Fail(problem,
                    "the file is cut short or damaged: its section header table lies outside the "
                    "file (" +
                        std::to_string(size) + " bytes)");
    return true;
}

// The file bytes of every loadable segment lie inside the file: the loader maps them, and a
// mapping past the end of the file faults when it is touched.
bool CheckSegments(const FileDescriptor& file, const Ehdr& header, std::uint64_t size,
                   std::string& problem)
{
    // CheckTables has already matched the entry size to Phdr and placed the table inside the file,
    // so this array mirrors the table on disk. The 16-bit count bounds the allocation.
    std::vector<Phdr> segments(header.e_phnum);
    if (!segments.empty() &&
        !ReadAt(file, header.e_phoff, segments.data(), segments.size() * sizeof(Phdr)))
        return Fail(problem, "the program header table cannot be read");
    for (std::size_t i = 0; i < segments.size(); ++i)
    {
        const Phdr& segment = segments[i];
        // p_filesz is tested rather than p_memsz, because memory beyond the file bytes is
        // zero-filled and needs nothing from the file. In a file of 9000 bytes, a segment of 1000
        // bytes from byte 8192 fails, as only 808 remain.
        if (segment.p_type == PT_LOAD && !RangeInside(segment.p_offset, segment.p_filesz, size))
            return Fail(problem, "the file is cut short or damaged: loadable segment " +
                                     std::to_string(i) + " (" + std::to_string(segment.p_filesz) +
                                     " bytes from byte " + std::to_string(segment.p_offset) +
                                     ") lies outside the file (" + std::to_string(size) +
                                     " bytes)");
    }
    return true;
}

} // namespace

bool CheckSharedObject(const std::string& path, std::string& problem)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; RegularFileSize
    // then refuses it.
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    std::uint64_t size = 0;
    if (!file.IsOpen())
        return Fail(problem, std::string("the file cannot be opened: ") + std::strerror(errno));
    if (!RegularFileSize(file, size))
        return Fail(problem, "it is not a regular file");
    if (size == 0)
        return Fail(problem, "the file is empty");
    Ehdr header = {};
    // A file shorter than the header is read as far as it goes, the rest staying zero, so that
    // CheckIdentity can tell a foreign file from a truncated one.
    const std::size_t headerBytes =
        size < sizeof(Ehdr) ? static_cast<std::size_t>(size) : sizeof(Ehdr);
    if (!ReadAt(file, 0, &header, headerBytes))
        return Fail(problem, "the ELF header cannot be read");
    return CheckIdentity(header, size, problem) && CheckTables(header, size, problem) &&
           CheckSegments(file, header, size, problem);
}

/*
 * Holds secrets in pages mapped straight from the kernel, and wipes ordinary strings in place.
 * Both ways of filling a buffer take pages from one mapping helper, copies go through the byte
 * constructor, and moves only hand the pages over. Destruction and move assignment share one
 * clearing step.
 */
#include "platform/SecretMemory.h"

#include <QStringEncoder>
#include <cstring>
#include <new>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace {

// Pages for `size` bytes: left out of core dumps, locked where the limit allows.
char* mapPages(std::size_t size, std::size_t& mapped, bool& locked) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: with 4096-byte pages, 5000 bytes map 8192. A size of 0 would make
    // mmap fail, so callers return early on empty input.
    mapped = (size + page - 1) / page * page;
    void* pages = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) {
        throw std::bad_alloc();
    }
    ::madvise(pages, mapped, MADV_DONTDUMP);
    locked = ::mlock(pages, mapped) == 0;
    return static_cast<char*>(pages);
}

} // namespace

SecretBuffer::SecretBuffer(QByteArrayView bytes, std::size_t zeros) {
    if (bytes.isEmpty() && zeros == 0) {
        return;
    }
    m_size = static_cast<std::size_t>(bytes.size());
    // Fresh anonymous pages read as zero, so the tail of `zeros` bytes needs no writing.
    m_data = mapPages(m_size + zeros, m_mapped, m_locked);
    std::memcpy(m_data, bytes.data(), m_size);
}

SecretBuffer SecretBuffer::fromText(QStringView text) {
    SecretBuffer buffer;
    if (text.isEmpty()) {
        return buffer;
    }
    QStringEncoder encoder(QStringEncoder::Utf8);
    buffer.m_data = mapPages(static_cast<std::size_t>(encoder.requiredSpace(text.size())), buffer.m_mapped,
                             buffer.m_locked);
    // requiredSpace() is an upper bound; the real length is known only after encoding.
    buffer.m_size = static_cast<std::size_t>(encoder.appendToBuffer(buffer.m_data, text) - buffer.m_data);
    return buffer;
}

SecretBuffer::SecretBuffer(const SecretBuffer& other)
    : SecretBuffer(other.view()) {}

// The copy is made before the old pages go, so a failed mapping leaves this buffer unchanged.
SecretBuffer& SecretBuffer::operator=(const SecretBuffer& other) {
    if (this != &other) {
        *this = SecretBuffer(other.view());
    }
    return *this;
}

QString SecretBuffer::toText() const {
    return QString::fromUtf8(view());
}

SecretBuffer::~SecretBuffer() {
    clear();
}

SecretBuffer::SecretBuffer(SecretBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_mapped(std::exchange(other.m_mapped, 0))
    , m_locked(std::exchange(other.m_locked, false)) {}

SecretBuffer& SecretBuffer::operator=(SecretBuffer&& other) noexcept {
    if (this != &other) {
        clear();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, 0);
        m_locked = std::exchange(other.m_locked, false);
    }
    return *this;
}

void SecretBuffer::clear() {
    if (!m_data) {
        return;
    }
    ::explicit_bzero(m_data, m_mapped);
    // Unlocking comes after the wipe, since unlocked pages may be swapped out.
    if (m_locked) {
        ::munlock(m_data, m_mapped);
    }
    ::munmap(m_data, m_mapped);
    m_data = nullptr;
    m_size = 0;
    m_mapped = 0;
    m_locked = false;
}

// An empty text still gives a buffer, an empty one; the source text is not wiped.
std::optional<SecretBuffer> secretOf(const std::optional<QString>& text) {
    return text ? std::optional<SecretBuffer>(SecretBuffer::fromText(*text)) : std::nullopt;
}

void wipeSecret(QString& text) {
    // constData() does not detach; data() on a shared text would wipe a fresh copy instead.
    if (text.data_ptr().isMutable()) {
        ::explicit_bzero(const_cast<QChar*>(text.constData()),
                         static_cast<std::size_t>(text.size()) * sizeof(QChar));
    }
    text = QString();
}

void wipeSecret(QByteArray& bytes) {
    if (bytes.data_ptr().isMutable()) {
        ::explicit_bzero(const_cast<char*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
    }
    bytes = QByteArray();
}

// Covers the whole capacity, since characters past the current length can remain from earlier,
// longer contents.
void wipeSecret(std::string& text) {
    ::explicit_bzero(text.data(), text.capacity());
    text.clear();
}

void wipeSecret(std::optional<QString>& text) {
    if (text) {
        wipeSecret(*text);
    }
    text.reset();
}

#include "platform/SecretMemory.h"

#include <cstring>
#include <new>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

SecretBuffer::SecretBuffer(QByteArrayView bytes) {
    if (bytes.isEmpty()) {
        return;
    }
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    m_size = static_cast<std::size_t>(bytes.size());
    m_mapped = (m_size + page - 1) / page * page;
    void* pages = ::mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) {
        throw std::bad_alloc();
    }
    m_data = static_cast<char*>(pages);
    ::madvise(m_data, m_mapped, MADV_DONTDUMP);
    m_locked = ::mlock(m_data, m_mapped) == 0;
    std::memcpy(m_data, bytes.data(), m_size);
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
    if (m_locked) {
        ::munlock(m_data, m_mapped);
    }
    ::munmap(m_data, m_mapped);
    m_data = nullptr;
    m_size = 0;
    m_mapped = 0;
    m_locked = false;
}

void wipeSecret(QString& text) {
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

void wipeSecret(std::optional<QString>& text) {
    if (text) {
        wipeSecret(*text);
    }
    text.reset();
}

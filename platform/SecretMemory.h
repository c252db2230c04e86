#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <optional>

// Memory for secrets (tokens, key material, passwords) that the process holds for a while: pages of
// their own, locked in RAM where the limit allows (mlock: never written to swap), left out of core
// dumps (MADV_DONTDUMP), and overwritten with zeros (explicit_bzero, which the compiler cannot drop)
// before they are given back. Move-only.
class SecretBuffer {
public:
    SecretBuffer() = default;
    explicit SecretBuffer(QByteArrayView bytes);
    ~SecretBuffer();
    SecretBuffer(SecretBuffer&& other) noexcept;
    SecretBuffer& operator=(SecretBuffer&& other) noexcept;
    SecretBuffer(const SecretBuffer&) = delete;
    SecretBuffer& operator=(const SecretBuffer&) = delete;

    QByteArrayView view() const { return {m_data, static_cast<qsizetype>(m_size)}; }
    std::size_t size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // Whether the pages are locked in RAM (false when RLIMIT_MEMLOCK did not allow it).
    bool isLocked() const { return m_locked; }
    // The first byte, for tests that look the pages up in /proc/self/smaps.
    const void* address() const { return m_data; }

    // Wipes and frees the bytes; empty afterwards.
    void clear();

private:
    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_mapped = 0;
    bool m_locked = false;
};

// Overwrites the characters of a text or the bytes of an array with zeros where they are (also when
// other copies share them: those are the same secret), unless they are static data; then empties it.
void wipeSecret(QString& text);
void wipeSecret(QByteArray& bytes);
void wipeSecret(std::optional<QString>& text);

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <optional>
#include <string>

// Memory for secrets (tokens, key material, passwords) that the process holds for a while: pages of
// their own, locked in RAM where the limit allows (mlock: never written to swap), left out of core
// dumps (MADV_DONTDUMP), and overwritten with zeros (explicit_bzero, which the compiler cannot drop)
// before they are given back. A copy is a buffer of its own.
class SecretBuffer {
public:
    SecretBuffer() = default;
    // The bytes, followed in the pages by at least `zeros` zero bytes (for a parser that reads ahead).
    explicit SecretBuffer(QByteArrayView bytes, std::size_t zeros = 0);
    // The text as UTF-8, encoded straight into the buffer's pages (no heap copy on the way).
    static SecretBuffer fromText(QStringView text);
    ~SecretBuffer();
    SecretBuffer(SecretBuffer&& other) noexcept;
    SecretBuffer& operator=(SecretBuffer&& other) noexcept;
    SecretBuffer(const SecretBuffer& other);
    SecretBuffer& operator=(const SecretBuffer& other);

    QByteArrayView view() const { return {m_data, static_cast<qsizetype>(m_size)}; }
    std::size_t size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // Whether the pages are locked in RAM (false when RLIMIT_MEMLOCK did not allow it).
    bool isLocked() const { return m_locked; }
    // The first byte, for tests that look the pages up in /proc/self/smaps.
    const void* address() const { return m_data; }

    // The bytes read as UTF-8: a copy on the heap, for an interface that takes text only; its holder
    // wipes it (wipeSecret) once it is done.
    QString toText() const;

    // Wipes and frees the bytes; empty afterwards.
    void clear();

    friend bool operator==(const SecretBuffer& a, const SecretBuffer& b) { return a.view() == b.view(); }

private:
    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_mapped = 0;
    bool m_locked = false;
};

// The text in a SecretBuffer (UTF-8), or nothing.
std::optional<SecretBuffer> secretOf(const std::optional<QString>& text);

// Overwrites the characters of a text or the bytes of an array with zeros where they are (also when
// other copies share them: those are the same secret), unless they are static data; then empties it.
void wipeSecret(QString& text);
void wipeSecret(QByteArray& bytes);
void wipeSecret(std::optional<QString>& text);
void wipeSecret(std::string& text);

// Overwrites and empties the text when the scope ends: for the heap copies that an interface forces.
class WipeOnExit {
public:
    explicit WipeOnExit(QString& text)
        : m_text(&text) {}
    explicit WipeOnExit(QByteArray& bytes)
        : m_bytes(&bytes) {}
    ~WipeOnExit() {
        if (m_text) {
            wipeSecret(*m_text);
        }
        if (m_bytes) {
            wipeSecret(*m_bytes);
        }
    }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    QString* m_text = nullptr;
    QByteArray* m_bytes = nullptr;
};

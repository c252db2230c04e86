#include "OutputCapture.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

OutputCapture::OutputCapture() {
    char name[] = "/tmp/velumi-output-XXXXXX";
    m_file = ::mkstemp(name);
    if (m_file < 0) {
        throw std::runtime_error("cannot create the capture file");
    }
    ::unlink(name);
    std::fflush(stdout);
    std::fflush(stderr);
    m_savedOut = ::dup(1);
    m_savedErr = ::dup(2);
    ::dup2(m_file, 1);
    ::dup2(m_file, 2);
}

OutputCapture::~OutputCapture() {
    restore();
    if (m_file >= 0) {
        ::close(m_file);
    }
}

void OutputCapture::restore() {
    if (m_savedOut < 0) {
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(m_savedOut, 1);
    ::dup2(m_savedErr, 2);
    ::close(m_savedOut);
    ::close(m_savedErr);
    m_savedOut = m_savedErr = -1;
}

QByteArray OutputCapture::take() {
    restore();
    QByteArray output;
    char buffer[4096];
    ::lseek(m_file, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(m_file, buffer, sizeof buffer)) > 0;) {
        output.append(buffer, n);
    }
    ::write(1, output.constData(), output.size()); // still show it in the test's log
    return output;
}

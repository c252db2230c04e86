#pragma once

#include <QByteArray>

// Captures what the process writes to standard output and standard error (file descriptors 1 and 2)
// between construction and take().
class OutputCapture {
public:
    OutputCapture();
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    // Restores the streams and gives what was written meanwhile.
    QByteArray take();

private:
    void restore();

    int m_file = -1;
    int m_savedOut = -1;
    int m_savedErr = -1;
};

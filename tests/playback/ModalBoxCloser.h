// Closes every modal box that opens while it lives, keeping the boxes' texts (the exception box, say).
#pragma once

#include <QTimer>

#include <string>
#include <vector>

namespace playback_test {

class ModalBoxCloser {
public:
    ModalBoxCloser();
    const std::vector<std::string>& Texts() const { return m_texts; }

private:
    QTimer m_timer;
    std::vector<std::string> m_texts;
};

} // namespace playback_test

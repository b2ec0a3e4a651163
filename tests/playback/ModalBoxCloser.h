// Closes every modal box that opens while it lives, keeping the boxes' texts (the exception box, say).
#pragma once

#include <QTimer>

#include <string>
#include <vector>

namespace playback_test {

class ModalBoxCloser {
public:
    ModalBoxCloser();
    const std::vector<std::string>& Texts() const { return texts_; }

private:
    QTimer timer_;
    std::vector<std::string> texts_;
};

}  // namespace playback_test

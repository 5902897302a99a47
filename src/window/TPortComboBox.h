// The port list: a drop-down list that is refilled each time it opens, so an
// adapter plugged in after start (or a virtual register started later) shows up.
#pragma once

#include <QComboBox>

class TPortComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override
    {
        Q_EMIT aboutToShowPopup();
        QComboBox::showPopup();
    }

Q_SIGNALS:
    void aboutToShowPopup();
};

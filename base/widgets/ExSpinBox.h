#pragma once

#include <QSpinBox>

namespace vexa {

// The forms' integer spin box: digits of bases above ten in upper case, optionally padded
// with leading zeros to the number of digits of the maximum; reports key presses.
class ExSpinBox : public QSpinBox
{
    Q_OBJECT
    // Declared int so that designer forms and settings can set it from a number.
    Q_PROPERTY(int leadingZero READ leadingZero WRITE setLeadingZero)

public:
    explicit ExSpinBox(QWidget *parent = nullptr);
    ~ExSpinBox() override;

    bool leadingZero() const;
    void setLeadingZero(bool on);

signals:
    void returnPressed();
    void keyPressed(int key);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QString textFromValue(int value) const override;

private:
    bool m_leadingZero = false;
};

} // namespace vexa

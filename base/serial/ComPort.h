/*
 * Wraps one QSerialPort, which it keeps private, so that users reach the device through the
 * methods here and hear about it through signals. The instance methods work on that port, and line
 * settings go in one by one, as a list of values or as a ComPortSettings. The static methods need
 * no port and no object: they turn settings into text and back, keep them in a file and fill combo
 * boxes. Whether received data is read automatically is decided at construction and stays fixed.
 */
#pragma once

#include "log/LogType.h"
#include "serial/ComPortSettings.h"

#include <QObject>
#include <QSerialPort>

// Declared outside the namespace, since inside it the name would mean a new vexa::QComboBox. The
// signatures below use only pointers to it, so code that merely talks to a port need not include
// the widget header.
class QComboBox;

namespace vexa {

// A serial port that reports every step through toLog, keeps the text of its last failure
// and, with automatic read on, hands every received block out through rxBytes.
class ComPort : public QObject
{
    Q_OBJECT

public:
    explicit ComPort(QObject* parent = nullptr, bool autoRead = true);
    ~ComPort() override;

    bool open(QIODevice::OpenMode mode);
    bool close();
    QByteArray read();
    qint64 write(const QByteArray& block);

    bool setPortName(const QString& name);
    bool setBaudRate(int baudRate);
    bool setDataBits(int dataBits);
    bool setStopBits(int stopBits);
    bool setParity(int parity);
    bool setDtr(bool on);
    bool setRts(bool on);
    bool setBufferSize(qint64 size);
    bool clearBuffers(QSerialPort::Directions directions);
    bool applySettings(const ComPortSettings& settings);
    // Carries no DTR or RTS state, unlike the form above that takes a ComPortSettings.
    bool applySettings(const QString& portName, int baudRate, int dataBits, int stopBits, int parity,
                       qint64 bufferSize);
    ComPortSettings settings();

    // Returns the text by value, so a caller's copy stays as it was when a later failure replaces
    // m_lastError.
    QString lastError() const { return m_lastError; }
    // Asks the port itself; there is no separate flag here that could fall out of step with it.
    bool isOpen() const { return m_port.isOpen(); }

    static QString dataBitsToText(int dataBits);
    static QString stopBitsToText(int stopBits);
    static QString parityToText(int parity);
    static int dataBitsFromText(const QString& text);
    static int stopBitsFromText(const QString& text);
    static int parityFromText(const QString& text);
    static QString settingsToText(const ComPortSettings& settings, bool withName);
    static ComPortSettings settingsFromText(const QString& text);
    static ComPortSettings loadSettings(const QString& filePath, const QString& group, const ComPortSettings& defaults);
    static bool saveSettings(const QString& filePath, const QString& group, const ComPortSettings& settings);

    static void fillPortCombo(QComboBox* box, const QString& portName);
    static void fillBaudRateCombo(QComboBox* box, int value);
    static void fillDataBitsCombo(QComboBox* box, int value);
    static void fillStopBitsCombo(QComboBox* box, int value);
    static void fillParityCombo(QComboBox* box, int value);

signals:
    // The type is written with its namespace because the meta-object system records signal
    // parameter types as spelled. A queued connection, as between threads, also needs the type to
    // be known to Qt's meta-type system.
    void toLog(vexa::LogType logType, QString text);
    void rxBytes(QByteArray rxBuf);
    void readyRead();
    void beforeOpen();
    void afterOpen();
    void beforeClose();
    void afterClose();
    void errorOccurred(QSerialPort::SerialPortError error);

public slots:
    void on_ReadyRead();
    void on_Error(QSerialPort::SerialPortError error);

private:
    QString portText(const char* text) const;
    bool report(bool ok, const char* success, const char* failure, const QString& value);
    bool fail(const QString& text);
    void reportBytes(LogType type, const char* data, qint64 count);

    QSerialPort m_port;
    QString m_lastError;
    // Being const, it can be set only in the constructor's initialiser list.
    const bool m_autoRead;
};

} // namespace vexa

#pragma once

#include "wmbus/Frame.h"
#include "wmbus/FrameAssembler.h"

#include <QObject>
#include <QPointer>
#include <QSerialPort>
#include <QTimer>

#include <functional>

namespace wmbus {

// Driver of a wireless M-Bus radio modem on a serial port: configures the modem with "RM+"
// commands while DTR is on, then receives and sends frame-format-A frames with DTR off.
// In direct mode another device on the port exchanges the frames and nothing is configured.
class ComPort : public QObject
{
    Q_OBJECT

public:
    enum State { Idle = 0, Carrier = 1, Work = 2 };
    Q_ENUM(State)
    enum WorkMode { CommandMode = 0, ProtocolMode = 1, FreeMode = 2 };
    Q_ENUM(WorkMode)

    explicit ComPort(QObject* parent = nullptr, bool directMode = false);
    ~ComPort() override;

    static QString findModemPort();
    static int radioRateIndex(int rate);

    bool setPortName(const QString& name);
    bool setPortSettings(qint32 baudRate, QSerialPort::DataBits dataBits, QSerialPort::StopBits stopBits,
                         QSerialPort::Parity parity, QSerialPort::FlowControl flowControl);
    bool openPort();
    bool closePort();
    QString errorString() const;

    // header: C field (bits 0-7), CI field (8-15), access number (16-23), status (24-31);
    // slaveManVerType: manufacturer id (0-15), version (16-23), device type (24-31).
    bool sendPacket(quint32 header, quint16 config, bool longHeader, quint32 slaveIdent, quint32 slaveManVerType,
                    const DataVector& records);
    bool sendRaw(const QByteArray& bytes);
    int readRaw(QVector<quint8>& out, int count);
    bool sendAtCommand(const QString& command, QString* reply);

    bool setRadioParameters(quint8 channel, qint8 power, quint8 packetLength, int rate, bool freeMode);
    bool configureChannel(quint8 channel);
    bool configurePower(qint8 power);
    bool configureRadioSpeed(int rate);
    bool configurePacketLength(quint8 length);
    bool setFreeMode(bool on);
    bool startCarrier(qint64 msec);
    bool stopCarrier();
    bool clearBuffers(QSerialPort::Directions directions);

    State state() const { return m_state; }
    WorkMode workMode() const { return m_workMode; }
    DevStruct ownIdentity() const { return m_own; }
    bool signalLevelOn() const { return m_rssiOn; }
    QString portName() const;

    // Frame layer: one received byte in, true when a complete, checked frame is buffered.
    bool assembleFrame(quint8 byte);
    void parsePacket();

signals:
    void afterOpen();
    void afterClose();
    void beforeOpen();
    void beforeClose();
    void rxWMBus(FieldsStruct fields, DevStruct devMain, bool devSlaveExists, DevStruct devSlave, DataVector data,
                 QVector<quint8> dataBytes, int modemSignal, bool ok);
    void portError(QSerialPort::SerialPortError error);
    void beginCarrier();
    void endCarrier();
    void dtr(bool on);
    void rts(bool on);
    void log(QString text);

private slots:
    void on_portReadyRead();
    void on_handleError(QSerialPort::SerialPortError error);
    void on_Dtr(bool dtrOn);
    void on_Rts(bool rtsOn);
    void on_BytesWritten(qint64 count);
    void on_BeforeClosePort();
    void on_Timer();

private:
    bool initPort();
    QString execCommand(const QString& command);
    bool runModemCommand(const QString& command, const char* failure);
    bool queryModemInfo();
    bool enableRssi();
    bool setChannel(quint8 channel);
    bool setPacketLength(quint8 length);
    bool setRadioSpeed(int rate);
    bool setPower(qint8 power);
    bool carrierOn();
    bool carrierOff();
    bool setWorkMode(WorkMode mode);
    void releasePort();
    bool configure(const std::function<bool()>& command);

    bool checkPort();
    bool checkOpen();
    bool checkRf();
    bool checkWork();
    bool fail(const char* text);
    void clearFrame();

    bool m_directMode;
    QString m_error;
    QPointer<QSerialPort> m_port;
    DevStruct m_own;
    quint8 m_channel = 0;
    quint8 m_packetLength = 64;
    qint8 m_power = 10;
    int m_radioRate = 2400;
    State m_state = Idle;
    WorkMode m_workMode = ProtocolMode;
    bool m_rssiOn = false;
    QTimer m_timer;
    FrameAssembler m_assembler;
    int m_rssi = 255;
};

} // namespace wmbus

#pragma once

#include "ImportTask.h"
#include "TaskContext.h"

#include "wmbus/Frame.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>
#include <QVector>

namespace wmbus {
class ComPort;
}

// The journal import of one task: finds the concentrators on a radio modem's port, reads
// each one's journal record by record and uploads it to the server, reporting every step
// through the run's context. The reason of a failure is left in lastError.
class JournalImport : public QObject
{
    Q_OBJECT

public:
    explicit JournalImport(const TaskContext &context, QObject *parent = nullptr);
    ~JournalImport() override;

    bool importJournal(ImportTask task);
    QString lastError() const;

signals:
    // The radio dialogue received the awaited answer.
    void rx();
    // The run ends (the watchdog): every wait ends at once.
    void runEnded();

public slots:
    void portOpen();
    void portClose();
    void portLog(const QString &text);
    void rxWMBus(FieldsStruct fields, DevStruct devMain, bool devSlaveExists, DevStruct devSlave, DataVector data,
                 QVector<quint8> dataBytes, int modemSignal, bool ok);
    void portError(QSerialPort::SerialPortError error);

private:
    void info(const QString &text);
    void warning(const QString &text);
    void error(const QString &text);

    bool readNumberList(const QString &numlist);
    void createRadioPort(int baudrate);
    void deleteRadioPort();
    bool searchPort(QString *portName);
    bool searchConcentrators();
    bool pollConcentrator(const DevStruct &concentrator);
    bool requestConfiguration();
    bool requestMode();
    bool requestJournalRecord();
    bool sendRequest(const DevStruct &device, const DataVector &records);
    bool waitForAnswer(int ms);
    void waitFor(int ms);
    void appendJournalRecord(const QVector<quint8> &bytes);
    bool uploadJournal();
    bool uploadJournalChunk(const QByteArray &bytes);

    const TaskContext m_context;
    const bool &m_stopped;
    QString m_lastError;
    wmbus::ComPort *m_port = nullptr;

    int m_state = 0;
    QVector<DevStruct> m_concentrators;
    DevStruct m_current;
    quint32 m_recordIndex = 0xFFFFFFFF;
    qint32 m_mode = 0;
    QVector<QByteArray> m_journal;
    QStringList m_numberList;
    bool m_allfind = true;
};

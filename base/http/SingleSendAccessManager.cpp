#include "http/SingleSendAccessManager.h"

#include <QCoreApplication>

namespace vexa {

namespace {

// The body of one upload, read through from the device Qt was given. It can be rewound
// only to where it stands: once any of it has been read, a rewind to an earlier place,
// which Qt asks for only to send the request again, is refused.
class SingleSendBody : public QIODevice
{
public:
    SingleSendBody(QIODevice *source, QObject *parent)
        : QIODevice(parent)
        , m_source(source)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_source->size(); }

    bool seek(qint64 position) override
    {
        if (position < pos())
            return false;
        return QIODevice::seek(position) && m_source->seek(position);
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override { return m_source->read(data, maxSize); }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice *m_source;
};

} // namespace

SingleSendAccessManager::SingleSendAccessManager(bool resendForChallenges, QObject *parent)
    : QNetworkAccessManager(parent)
    , m_resendForChallenges(resendForChallenges)
{
}

QString SingleSendAccessManager::droppedText()
{
    // The text Qt gives a connection that closed without an answer.
    return QCoreApplication::translate("QHttp", "Connection closed");
}

QNetworkReply *SingleSendAccessManager::createRequest(Operation operation, const QNetworkRequest &request,
                                                      QIODevice *outgoingData)
{
    if (outgoingData && !m_resendForChallenges)
        outgoingData = new SingleSendBody(outgoingData, this);
    return QNetworkAccessManager::createRequest(operation, request, outgoingData);
}

} // namespace vexa

#pragma once

#include <QNetworkAccessManager>

namespace vexa {

// A network access manager whose requests reach the server at most once. Qt's HTTP layer
// sends a request again, body and all, when the connection drops before an answer; for a
// command that changes data that would run it twice on the server. Here the body of every
// upload refuses to be read a second time once it has gone out, so such a request fails
// with QNetworkReply::ContentReSendError instead and the caller decides.
//
// With resendForChallenges a body may go again: an HTTP proxy that asks for a password
// answers the first attempt with its challenge (often closing the connection while the
// body is still being written), and only a second attempt with the credentials gets
// through. Qt cannot tell that attempt from a resend after a drop.
class SingleSendAccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    explicit SingleSendAccessManager(bool resendForChallenges, QObject *parent = nullptr);

    // The error text of a request whose connection dropped and that was not sent again.
    static QString droppedText();

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *outgoingData) override;

private:
    bool m_resendForChallenges;
};

} // namespace vexa

#pragma once

#include <QDateTime>
#include <QString>

// The logged-in user's record as the login command returns it. Field order is shared by
// the client and every module plug-in, which receive it by reference: keep it.
struct UserInfo
{
    quint8 status = 0;     // 0 not activated, 1 active, 2 switched off; 255 invalid
    quint8 loginMarkA = 0; // 1 once filled by a login
    quint8 loginMarkB = 0; // 1 once filled by a login
    quint16 userType = 0;  // account type; 0 is invalid
    QDateTime dateReg;
    QDateTime spareDateA;
    QDateTime spareDateB;
    qint64 id = 0;
    QString spareText;
    QString login;
    QString passwordHash; // MD5 of the trimmed typed password, lower-case hexadecimal
    QString mail;
    QString phone;
    QString avatarURL;
    QString authToken;
};

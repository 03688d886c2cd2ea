#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Stands in for the desktop's default application: installed with
// QDesktopServices::setUrlHandler, it records the addresses it was asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>

namespace shelltest {

// A slow network between the app and the back end: a relay on a local port that passes the app's
// bytes on at once and holds every piece of the back end's answer for `delayMs` before it hands it
// to the app. A TLS handshake and each answer come that much later. Runs on the test's event loop
// (wait with QTest::qWaitFor).
class SlowLink : public QObject {
public:
    SlowLink(quint16 backEndPort, int delayMs)
        : m_backEndPort(backEndPort)
        , m_delayMs(delayMs)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *app = m_server.nextPendingConnection())
                relay(app);
        });
    }

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }

private:
    // One connection: the app's side owns the back end's side, the queue of held pieces and its timer.
    void relay(QTcpSocket *app)
    {
        auto *backEnd = new QTcpSocket(app);
        auto *timer = new QTimer(app);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        auto held = std::make_shared<std::deque<std::pair<qint64, QByteArray>>>();
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        auto backEndClosed = std::make_shared<bool>(false);
        const int delayMs = m_delayMs;
        const QPointer<QTcpSocket> appSide(app);

        auto handOver = [=] {
            while (!held->empty() && held->front().first <= clock->elapsed()) {
                app->write(held->front().second);
                held->pop_front();
            }
            if (!held->empty())
                timer->start(int(std::max<qint64>(0, held->front().first - clock->elapsed())));
            else if (*backEndClosed)
                app->disconnectFromHost();
        };
        connect(timer, &QTimer::timeout, app, handOver);
        connect(backEnd, &QTcpSocket::readyRead, app, [=] {
            held->emplace_back(clock->elapsed() + delayMs, backEnd->readAll());
            if (!timer->isActive())
                timer->start(delayMs);
        });
        connect(backEnd, &QTcpSocket::disconnected, app, [=] {
            *backEndClosed = true;
            if (!timer->isActive())
                handOver();
        });
        connect(backEnd, &QTcpSocket::connected, app, [=] { backEnd->write(app->readAll()); });
        connect(app, &QTcpSocket::readyRead, app, [=] {
            if (backEnd->state() == QAbstractSocket::ConnectedState)
                backEnd->write(app->readAll());
        });
        connect(app, &QTcpSocket::disconnected, app, [appSide] {
            if (appSide)
                appSide->deleteLater();
        });
        backEnd->connectToHost(QHostAddress::LocalHost, m_backEndPort);
    }

    QTcpServer m_server;
    quint16 m_backEndPort;
    int m_delayMs;
};

} // namespace shelltest

// Desktop notifications through the freedesktop.org notification service on
// the session bus: Notify and CloseNotification, and the service's
// ActionInvoked (a click on the notification) and NotificationClosed
// (reason 2: the user dismissed it) signals.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <algorithm>

#include "toolkit/cocoa/LCocoaString.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/frame/LMainWindow.h"
#include "toolkit/frame/LUserNotificationManager.h"

namespace {

const char kService[] = "org.freedesktop.Notifications";
const char kPath[] = "/org/freedesktop/Notifications";
const char kInterface[] = "org.freedesktop.Notifications";
const char kConnectionName[] = "pursewell-notifications";

uint64_t gNotificationCount = 0;  // numbers the notifications of the program

// The session bus named by the environment now (the bus library reads it
// only once per process), else the bus library's own choice.
QDBusConnection ConnectToSessionBus() {
  QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address.isEmpty()) return QDBusConnection::connectToBus(QString::fromUtf8(address), kConnectionName);
  return QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName);
}

constexpr int kActivationClicked = 1;
constexpr int kActivationDismissed = 2;

}  // namespace

class LUserNotificationManager : public QObject {
  Q_OBJECT

 public:
  explicit LUserNotificationManager(LMainWindow* window) : pWindow(window), bus(ConnectToSessionBus()) {
    if (!bus.isConnected()) return;
    bus.connect(kService, kPath, kInterface, "ActionInvoked", this, SLOT(actionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, "NotificationClosed", this, SLOT(notificationClosed(uint, uint)));
  }

  ~LUserNotificationManager() override {
    removeNotification();
    QDBusConnection::disconnectFromBus(kConnectionName);
  }

  bool serviceRunning() {
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kService).value();
  }

  bool sendNotification(const char* text, const char* title, const char* subtitle, int timeoutSeconds) {
    ++gNotificationCount;
    removeNotification();
    if (!serviceRunning()) return false;
    strIdentifier = QStringLiteral("LNOTIFICATION_%1_%2").arg(QStringLiteral("Pursewell")).arg(gNotificationCount);
    QString body = MakeNSString(subtitle);
    QString informative = MakeNSString(text);
    if (!body.isEmpty() && !informative.isEmpty()) body += QLatin1Char('\n');
    body += informative;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
    // The default action reports a click on the notification; it adds no button.
    call << QStringLiteral("Pursewell") << 0u << QString() << MakeNSString(title) << body
         << QStringList{QStringLiteral("default"), QString()} << QVariantMap() << -1;
    QDBusReply<uint> reply = bus.call(call, QDBus::Block, 5000);
    if (!reply.isValid()) return false;
    nCurrentId = reply.value();
    pTimer = new QTimer(this);  // owned by the manager
    pTimer->setSingleShot(true);
    QObject::connect(pTimer, &QTimer::timeout, this, [this] { removeNotification(); });
    pTimer->start(std::max(0, timeoutSeconds) * 1000);
    return true;
  }

  void removeNotification() {
    delete pTimer.data();
    pTimer = nullptr;
    if (nCurrentId != 0 && bus.isConnected()) {
      QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "CloseNotification");
      call << nCurrentId;
      bus.call(call, QDBus::NoBlock);
    }
    nCurrentId = 0;
  }

  uint32_t currentId() const { return nCurrentId; }

 private slots:
  void actionInvoked(uint id, const QString& key) {
    if (id == nCurrentId && id != 0 && key == QLatin1String("default")) scheduleHandleActivation(kActivationClicked);
  }
  void notificationClosed(uint id, uint reason) {
    if (id == nCurrentId && id != 0 && reason == 2) scheduleHandleActivation(kActivationDismissed);
  }

 private:
  // The window is told on a later turn of the main loop.
  void scheduleHandleActivation(int type) {
    nCurrentId = 0;  // the service already took it away
    removeNotification();
    QMetaObject::invokeMethod(
        this, [this, type] { handleActivation(type); }, Qt::QueuedConnection);
  }

  void handleActivation(int type) {
    LMainWindow* window = pWindow;
    if (!window || !window->hView || !IsViewInSuperview(window->hView) || window->bDestroying) return;
    if (type == kActivationClicked) window->OnNotificationClicked();
    if (type == kActivationDismissed) window->OnNotificationDismissed();
  }

  LMainWindow* pWindow;     // told about activations; not owned
  QDBusConnection bus;      // the session bus
  QPointer<QTimer> pTimer;  // the time-out of the current notification
  uint32_t nCurrentId = 0;  // the service's id of the current notification, 0 none
  QString strIdentifier;    // "LNOTIFICATION_Pursewell_<n>" of the current notification
};

LUserNotificationManager* CreateUserNotificationManager(LMainWindow* window) {
  return new LUserNotificationManager(window);  // freed by ReleaseUserNotificationManager
}

void ReleaseUserNotificationManager(LUserNotificationManager* manager) { delete manager; }

bool SendUserNotification(LUserNotificationManager* manager, const char* text, const char* title, const char* subtitle,
                          int timeoutSeconds) {
  return manager && manager->sendNotification(text, title, subtitle, timeoutSeconds);
}

uint32_t GetCurrentNotificationId(LUserNotificationManager* manager) { return manager ? manager->currentId() : 0; }

uint64_t GetNotificationCount() { return gNotificationCount; }

#include "LCocoaUserNotification.moc"

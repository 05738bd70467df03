// The probe that bench_startup loads into the programs it starts
// (LD_PRELOAD), the program itself and the plain Qt program alike, so that
// both are measured the same way from outside: it watches the events of
// the application and
// - when a login window (a dialog showing a password field) has been
//   painted, notes the time ("login"), types the user and the password the
//   benchmark handed it through a pipe (never the command line) and presses
//   the dialog's default button, noting the time of the press ("accept");
// - when the main menu (a widget whose class name contains the text of
//   KX_PROBE_MENU), or a part of it, has been painted, notes the time
//   ("menu") and the number of shared objects the process has loaded,
//   writes its notes to the file descriptor KX_PROBE_FD and ends the
//   program's event loop.
// With KX_PROBE_DEBUG set it lists the visible windows on the error output
// every second (what a start that hangs is waiting for).
// Times are CLOCK_MONOTONIC nanoseconds, which the parent reads too.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <link.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>

namespace {

long long Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

int LoadedObjects()
{
    int count = 0;
    dl_iterate_phdr([](dl_phdr_info*, size_t, void* n) { return ++*static_cast<int*>(n), 0; }, &count);
    return count;
}

// One line from the pipe: "<user>\n<password>\n".
std::string ReadLine(int fd)
{
    std::string line;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

class TProbe : public QObject {
public:
    TProbe()
    {
        if (const char* fd = std::getenv("KX_PROBE_FD")) m_out = std::atoi(fd);
        if (const char* fd = std::getenv("KX_PROBE_LOGIN_FD")) m_login = std::atoi(fd);
        if (const char* menu = std::getenv("KX_PROBE_MENU")) m_menu = menu;
        if (std::getenv("KX_PROBE_DEBUG")) {
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible()) {
                        QString texts;
                        for (QLabel* l : w->findChildren<QLabel*>())
                            if (l->isVisible()) texts += l->text().left(80) + u'|';
                        std::fprintf(stderr, "kxStartProbe: %s \"%s\" %s\n", typeid(*w).name(), qPrintable(w->windowTitle()),
                                     qPrintable(texts));
                    }
            });
            timer->start(1000);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!m_loginSeen) {
            auto* dialog = qobject_cast<QDialog*>(widget->window());
            if (dialog && PasswordField(dialog)) {
                m_loginSeen = true;
                // Noted once the paint is done: the next turn of the loop.
                QPointer<QDialog> target(dialog);
                QTimer::singleShot(0, this, [this, target] {
                    m_times[0] = Now();
                    if (target) AnswerLogin(target);
                });
            }
        }
        if (m_loginSeen && !m_menuSeen && InMenu(widget)) {
            m_menuSeen = true;
            QTimer::singleShot(0, this, [this] {
                m_times[2] = Now();
                char text[160];
                const int n = std::snprintf(text, sizeof text, "login %lld\naccept %lld\nmenu %lld\nobjects %d\n", m_times[0],
                                            m_times[1], m_times[2], LoadedObjects());
                if (m_out >= 0 && ::write(m_out, text, size_t(n)) != n) std::perror("kxStartProbe");
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    // The widget is the main menu or part of it.
    bool InMenu(QWidget* widget) const
    {
        if (m_menu.empty()) return false;
        for (QWidget* w = widget; w; w = w->parentWidget())
            if (std::strstr(typeid(*w).name(), m_menu.c_str())) return true;
        return false;
    }

    static QLineEdit* PasswordField(QDialog* dialog)
    {
        for (QLineEdit* e : dialog->findChildren<QLineEdit*>())
            if (e->echoMode() == QLineEdit::Password && e->isVisible()) return e;
        return nullptr;
    }

    void AnswerLogin(QDialog* dialog)
    {
        const std::string user = m_login >= 0 ? ReadLine(m_login) : std::string();
        const std::string password = m_login >= 0 ? ReadLine(m_login) : std::string();
        QLineEdit* secret = PasswordField(dialog);
        for (QLineEdit* e : dialog->findChildren<QLineEdit*>())
            if (e != secret && e->isVisible() && e->echoMode() == QLineEdit::Normal && !user.empty()) {
                e->setText(QString::fromStdString(user));
                break;
            }
        if (secret) secret->setText(QString::fromStdString(password));
        m_times[1] = Now();
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->isDefault()) {
                b->click();
                return;
            }
        dialog->accept();
    }

    int m_out = -1, m_login = -1;
    std::string m_menu;
    bool m_loginSeen = false, m_menuSeen = false;
    long long m_times[3] = {0, 0, 0};
};

void InstallProbe()
{
    // Owned by the application, so it goes before QApplication does.
    auto* probe = new TProbe;
    probe->setParent(qApp);
    qApp->installEventFilter(probe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)

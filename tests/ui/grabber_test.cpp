// The URL grabber windows as a user meets them: opened from the main window, crawling pages of the local
// server into the URL list, alone or several at once, stopped or closed in the middle.

#include "formfixture.h"
#include "grabber/grabberjobs.h"
#include "makerconfig.h"
#include "ui/formurlgrabber.h"
#include "ui/visiblecaption.h"

#include <QAction>
#include <QComboBox>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>

namespace ornivex::test {
namespace {

// Runs URL grabber windows against pages of the fixture's local server and checks the links that
// end up in the main window's URL list. SetUp starts the main window with one line already listed;
// a test then defines its pages, opens a grabber, starts it and waits for its button to read START
// again before it looks at the list and the status text. A start makes two rounds of requests,
// first a probe and then the crawl itself, and slowPage depends on that order. All grabbers share
// the main window's list, status text and count of running threads.
class GrabberTest : public FormFixture {
protected:
    void SetUp() override {
        startForm();
        // This line lets the tests see that new links go after existing ones and that a link
        // already listed is not added again.
        urlList()->setPlainText(QStringLiteral("https://kept.example/list-line\n"));
    }

    // findChildren returns the windows in the order they were created, so the last one is the
    // newest. The result is null if the command opened none.
    ui::TFormURLGrabber* openGrabber() {
        action("URLGrabber1")->trigger();
        const auto windows = form().findChildren<ui::TFormURLGrabber*>();
        return windows.isEmpty() ? nullptr : windows.last();
    }

    template <typename T> static T* in(QWidget* window, const char* name) {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QLineEdit* urlField(QWidget* w) { return in<QLineEdit>(w, "Edit1"); }
    static QLineEdit* filterField(QWidget* w) { return in<QLineEdit>(w, "Edit2"); }
    static QPushButton* startButton(QWidget* w) { return in<QPushButton>(w, "Button1"); }
    static QString grabberStatus(QWidget* w) { return in<QLabel>(w, "StatusPanel")->text(); }

    // Types the address and presses START; the crawl then runs in the background.
    void start(ui::TFormURLGrabber* w, const QString& url) {
        urlField(w)->setText(url);
        startButton(w)->click();
    }
    // Both conditions are needed: the button reads STOP during a crawl, and "Stopping..." while
    // disabled after a stop. It can be called straight after start(), because the click changes
    // the text before it returns.
    bool waitIdle(ui::TFormURLGrabber* w) {
        return waitFor([&] { return startButton(w)->text() == "START" && startButton(w)->isEnabled(); });
    }
    int runningThreads() { return form().session().grabs().running(); }
    // Skipping empty parts keeps the text's final line break from counting as an extra line.
    QStringList listLines() { return urlList()->toPlainText().split(u'\n', Qt::SkipEmptyParts); }
    QString url(const std::string& path) { return qs(server.url(path)); }
    void page(const std::string& path, std::string body) {
        server.route(path, [body = std::move(body)](const Request&, Connection& c) {
            c.respond("HTTP/1.1 200 OK", body);
        });
    }
    // A page that the probe gets at once and the crawl only after release: its first part, then a blank
    // every half second (so that no stall rule ends it), then the rest. Returns a flag that is raised when
    // the crawl's fetch leaves before release.
    std::shared_ptr<std::atomic<bool>> slowPage(const std::string& path, std::string first, std::string rest,
                                                std::atomic<bool>& release) {
        // The counter and the flag are shared because the handler goes on using them after this
        // method has returned. The release flag is only referenced, so the caller must keep it
        // alive until the crawl's request is over.
        auto requests = std::make_shared<std::atomic<int>>(0);
        auto abandoned = std::make_shared<std::atomic<bool>>(false);
        server.route(path, [=, &release](const Request&, Connection& c) {
            // The first request is taken to be the probe and gets the whole page at once; a page
            // that is asked for more often before the crawl would break this.
            if ((*requests)++ == 0) {
                c.respond("HTTP/1.1 200 OK", first + rest);
                return;
            }
            // The header gives no length, so the body lasts until the connection closes and can be
            // sent piece by piece.
            c.write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + first);
            // At most 60 rounds of 500 ms, about 30 seconds, so the handler ends even if the test
            // never sets release.
            for (int i = 0; i < 60 && !release && !c.peerClosed(); ++i) {
                c.sleepMs(500);
                c.write(" ");
            }
            // A client that leaves after release does not count as having abandoned the page.
            if (!release && c.peerClosed())
                *abandoned = true;
            c.write(rest);
        });
        return abandoned;
    }
};

TEST_F(GrabberTest, MenuCommandAndToolButtonEachOpenANewWindow) {
    ui::TFormURLGrabber* first = openGrabber();
    widget<QPushButton>("Button1")->click(); // the "URL Grabber" tool button
    const auto windows = form().findChildren<ui::TFormURLGrabber*>();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows.first(), first);
    for (ui::TFormURLGrabber* w : windows) {
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->isWindow());
        EXPECT_FALSE(w->isModal());
        EXPECT_EQ(w->windowTitle(), "URL Grabber");
        EXPECT_EQ(ui::VisibleCaption(in<QLabel>(w, "Label2")->text()), "URL:");
        EXPECT_EQ(ui::VisibleCaption(in<QLabel>(w, "Label1")->text()), "Contains:");
        EXPECT_TRUE(urlField(w)->text().startsWith("https://"));
        EXPECT_EQ(filterField(w)->text(), "");
        EXPECT_TRUE(in<QRadioButton>(w, "RadioButton3")->isChecked());
        EXPECT_EQ(ui::VisibleCaption(in<QRadioButton>(w, "RadioButton3")->text()), "All Domain Names");
        EXPECT_EQ(ui::VisibleCaption(in<QRadioButton>(w, "RadioButton1")->text()), "Domain Name");
        EXPECT_EQ(ui::VisibleCaption(in<QRadioButton>(w, "RadioButton2")->text()), "Subdomain Name Only");
        EXPECT_EQ(startButton(w)->text(), "START");
        EXPECT_EQ(ui::VisibleCaption(in<QPushButton>(w, "Button2")->text()), "Close");
        EXPECT_EQ(grabberStatus(w), "");
        EXPECT_EQ(w->minimumSize(), w->maximumSize()); // a fixed border
    }
    // The main window stays usable, and "Close" destroys the window.
    EXPECT_TRUE(form().isEnabled());
    QPointer<ui::TFormURLGrabber> closed = first;
    in<QPushButton>(first, "Button2")->click();
    // Destruction may come on a later pass of the event loop, so the test waits for the QPointer
    // to turn null instead of checking it at once.
    EXPECT_TRUE(waitFor([&] { return closed.isNull(); }));
    EXPECT_EQ(form().findChildren<ui::TFormURLGrabber*>().size(), 1);
}

// The URL field starts at the main window's maker web site: the build's, or the one it was given.
TEST_F(GrabberTest, TheAddressStartsAtTheMainWindowsMakerSite) {
    EXPECT_EQ(urlField(openGrabber())->text(), ORNIVEX_MAKER_WEB_SITE "/");
    // Has to be set before startForm, which copies it into the new window's environment. The value
    // has no final slash, yet the field shows one.
    makerWebSite = "https://maker.example.net";
    startForm();
    EXPECT_EQ(urlField(openGrabber())->text(), "https://maker.example.net/");
}

TEST_F(GrabberTest, ABlankAddressWarnsAndLeavesTheFieldAsTyped) {
    ui::TFormURLGrabber* w = openGrabber();
    urlField(w)->setText("   ");
    startButton(w)->click();
    ASSERT_EQ(desktop.messages().size(), 1u);
    EXPECT_EQ(desktop.messages()[0].caption, "Warning");
    EXPECT_EQ(desktop.messages()[0].text, "Please enter URL!");
    EXPECT_EQ(desktop.messages()[0].icon, ui::Desktop::Icon::Warning);
    // White space counts as blank for the check, but the field is not trimmed.
    EXPECT_EQ(urlField(w)->text(), "   ");
    EXPECT_EQ(startButton(w)->text(), "START");
    EXPECT_EQ(w->focusWidget(), urlField(w));
    EXPECT_EQ(runningThreads(), 0);
}

TEST_F(GrabberTest, EnterCompletesTheTypedAddressBeforeTheProbe) {
    ui::TFormURLGrabber* w = openGrabber();
    w->activateWindow();
    urlField(w)->setFocus();
    urlField(w)->setText("localhost:1"); // completed to an address with no valid port: no request leaves
    QTest::keyClick(urlField(w), Qt::Key_Return);
    // Checked with no wait after the key press: the address is completed, and the button switched
    // to STOP, before the key event returns.
    EXPECT_EQ(urlField(w)->text(), "http://localhost:1.com");
    EXPECT_EQ(startButton(w)->text(), "STOP");
    ASSERT_TRUE(waitIdle(w));
    EXPECT_EQ(statusText(), "0 new links added");
}

TEST_F(GrabberTest, ARedirectingStartShowsItsFinalAddressAndLinksResolveAgainstIt) {
    server.route("/start", [](const Request&, Connection& c) {
        c.respond("HTTP/1.1 302 Found", "", {"Location: /docs/index.html"});
    });
    page("/docs/index.html", R"(<a href="a.html">A</a> <a href="../up.html"> <img src="/img/logo.png">
<a href="https://other.example/x"> <a href="a.html#part"> <a href="mailto:me@example.org">
<a href="https://kept.example/list-line">)");
    ui::TFormURLGrabber* w = openGrabber();
    // Only the difference counts, so beeps from before the crawl do not matter.
    const int beeps = desktop.beeps;
    start(w, url("/start"));
    ASSERT_TRUE(waitIdle(w));

    EXPECT_EQ(urlField(w)->text(), url("/docs/index.html"));
    // Against /docs/index.html, "a.html" becomes /docs/a.html and "../up.html" becomes /up.html.
    // The link with #part adds nothing beyond /docs/a.html, and the line already listed is
    // skipped, which leaves five. The image comes last although it stands third in the page, so
    // image sources follow the anchors.
    EXPECT_EQ(listLines(),
              (QStringList{"https://kept.example/list-line", url("/docs/a.html"), url("/up.html"),
                           "https://other.example/x", "mailto:me@example.org", url("/img/logo.png")}));
    EXPECT_EQ(statusText(), "5 new links added");
    EXPECT_EQ(grabberStatus(w), "");
    EXPECT_EQ(desktop.beeps, beeps + 1);
    // The file ends its lines with CR LF, the last one included, while the editor's text uses a
    // plain line feed.
    EXPECT_EQ(keptListFile(), (listLines().join("\r\n") + "\r\n").toUtf8());

    // The probe of the first START follows the redirect without a user agent; the crawl starts at the
    // final address with the main window's.
    std::vector<std::string> requests;
    for (const Request& r : server.requests())
        requests.push_back(r.target + " " + (r.hasHeader("User-Agent") ? r.header("User-Agent") : "-"));
    const std::string agent = widget<QComboBox>("ComboBox1")->currentText().toStdString();
    EXPECT_EQ(requests,
              (std::vector<std::string>{"/start -", "/docs/index.html -", "/docs/index.html " + agent}));
}

TEST_F(GrabberTest, ASitemapFillsTheListWithItsEntries) {
    page("/sitemap.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
                         "  <url><loc>https://site.example/</loc></url>\n"
                         "  <url>\n    <loc>\n      https://site.example/about.html\n    </loc>\n  </url>\n"
                         "  <url><loc>https://site.example/a&amp;b.html</loc></url>\n"
                         "</urlset>\n");
    ui::TFormURLGrabber* w = openGrabber();
    start(w, url("/sitemap.xml"));
    ASSERT_TRUE(waitIdle(w));
    // The line breaks and spaces around the second address are stripped, and the namespace address
    // in the urlset tag is not taken for a link.
    EXPECT_EQ(listLines(),
              (QStringList{"https://kept.example/list-line", "https://site.example/",
                           "https://site.example/about.html", "https://site.example/a&amp;b.html"}));
    EXPECT_EQ(statusText(), "3 new links added");
}

TEST_F(GrabberTest, APageWhoseLinksAreAllInTheListAddsNothing) {
    page("/known.html",
         "<a href=\"https://kept.example/list-line\"> <a href='https://kept.example/list-line'>");
    ui::TFormURLGrabber* w = openGrabber();
    // Attached after SetUp has filled the list, so it counts only changes that the crawl makes.
    // Zero means that the text was not even rewritten with the same content.
    QSignalSpy changes(urlList(), &QPlainTextEdit::textChanged);
    start(w, url("/known.html"));
    ASSERT_TRUE(waitIdle(w));
    EXPECT_EQ(statusText(), "0 new links added");
    EXPECT_EQ(urlList()->toPlainText(), "https://kept.example/list-line\n");
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(GrabberTest, LinksArriveInBatchesOneListChangeEach) {
    QStringList lines;
    for (int i = 0; i < 3000; ++i)
        lines.append(url("/p" + std::to_string(i) + ".html"));
    // Without a final line break, the first link added must still begin a line of its own.
    urlList()->setPlainText(lines.join(u'\n')); // no final line break
    std::string body;
    // The page links to numbers 2000 to 4499, 2500 in all. The first 1000 of them are already
    // listed, so 1500 are new.
    for (int i = 2000; i < 4500; ++i)
        body += "<a href=\"p" + std::to_string(i) + ".html\">\n";
    page("/many.html", body);
    ui::TFormURLGrabber* w = openGrabber();
    QSignalSpy changes(urlList(), &QPlainTextEdit::textChanged);
    start(w, url("/many.html"));
    ASSERT_TRUE(waitIdle(w));
    for (int i = 3000; i < 4500; ++i)
        lines.append(url("/p" + std::to_string(i) + ".html"));
    EXPECT_EQ(listLines(), lines);
    EXPECT_EQ(statusText(), "1500 new links added");
    // One change per link would give 1500 signals; this bound makes sure that links are added in
    // batches.
    EXPECT_LE(changes.count(), 10);
    EXPECT_EQ(keptListFile(), (lines.join("\r\n") + "\r\n").toUtf8());
}

TEST_F(GrabberTest, ALargeBatchGoesInSlicesThatUndoAsOne) {
    const QString before = urlList()->toPlainText();
    QStringList batch;
    for (int i = 0; i < 5000; ++i)
        batch.append(QStringLiteral("https://grab.example/%1").arg(i));
    QStringList values = batch;
    values << "https://kept.example/list-line" << batch[10]; // already listed, or twice in the batch
    // The return value counts the values accepted, not those already in the editor: 5002 go in,
    // the listed line and the repeated batch[10] drop out, and 5000 remain.
    ASSERT_EQ(form().AppendGrabbedUrls(values), 5000);
    // The first slice at once, the rest on the next passes of the event loop.
    EXPECT_EQ(listLines().size(), 1 + 2000);
    // Values still on their way are not taken twice.
    EXPECT_EQ(form().AppendGrabbedUrls({batch[4999], "https://grab.example/new"}), 1);
    ASSERT_TRUE(waitFor([&] { return listLines().size() == 1 + 5001; }));
    EXPECT_EQ(listLines(), QStringList{"https://kept.example/list-line"} + batch +
                               QStringList{"https://grab.example/new"});
    EXPECT_EQ(form().session().list().lines().lines(), listLines());

    // A single undo takes back every slice, and the address from the second call with them.
    action("Undo1")->trigger();
    EXPECT_EQ(urlList()->toPlainText(), before);

    // Closing the window keeps what was still on its way.
    ASSERT_EQ(form().AppendGrabbedUrls(batch), 5000);
    closeForm();
    // Read directly from the folder, because keptListFile needs the main window that has just been
    // destroyed.
    EXPECT_EQ(program.read(QStringLiteral("list.txt")),
              ("https://kept.example/list-line\r\n" + batch.join("\r\n") + "\r\n").toUtf8());
}

TEST_F(GrabberTest, TwoWindowsCrawlAtOnceEachWithItsOwnScopeFilterAndCount) {
    std::atomic<bool> releaseA{false}, releaseB{false};
    // Page A mixes hosts and types; its window takes only PDFs of its own host.
    slowPage("/a.html", "<a href=\"a.pdf\"> <a href=\"b.html\">",
             " <a href=\"http://localhost:" + std::to_string(server.port()) + "/c.pdf\"> <a href=\"D.PDF\">",
             releaseA);
    slowPage("/b.html", "<a href=\"x.html\">", " <a href=\"y.html\"> <a href=\"z.html\">", releaseB);
    ui::TFormURLGrabber* a = openGrabber();
    ui::TFormURLGrabber* b = openGrabber();
    in<QRadioButton>(a, "RadioButton2")->click();
    filterField(a)->setText("pdf");
    start(a, url("/a.html"));
    start(b, url("/b.html"));
    // Both crawls must be in progress before either page is released, or the test would not show
    // them running side by side.
    ASSERT_TRUE(waitFor([&] {
        return grabberStatus(a).startsWith("Loading: ") && grabberStatus(b).startsWith("Loading: ");
    }));
    EXPECT_EQ(grabberStatus(a), "Loading: " + url("/a.html"));
    EXPECT_EQ(startButton(a)->text(), "STOP");
    EXPECT_EQ(startButton(b)->text(), "STOP");

    releaseA = true;
    ASSERT_TRUE(waitIdle(a));
    EXPECT_EQ(statusText(), "2 new links added");
    EXPECT_EQ(startButton(b)->text(), "STOP");
    releaseB = true;
    ASSERT_TRUE(waitIdle(b));
    EXPECT_EQ(statusText(), "3 new links added");
    // B's x.html was sent before A was released and still comes after A's links, since a page's
    // links are added only when the page has been read.
    EXPECT_EQ(listLines(), (QStringList{"https://kept.example/list-line", url("/a.pdf"), url("/D.PDF"),
                                        url("/x.html"), url("/y.html"), url("/z.html")}));
}

TEST_F(GrabberTest, StopDuringASlowPageAbandonsItsFetch) {
    std::atomic<bool> release{false};
    const auto abandoned =
        slowPage("/slow.html", "<a href=\"early.html\">", "<a href=\"late.html\">", release);
    ui::TFormURLGrabber* w = openGrabber();
    start(w, url("/slow.html"));
    // The second request is the crawl's own, so the stop lands in the middle of its fetch and not
    // during the probe.
    ASSERT_TRUE(
        waitFor([&] { return grabberStatus(w).startsWith("Loading: ") && server.requestCount() == 2; }));
    startButton(w)->click();
    EXPECT_EQ(startButton(w)->text(), "Stopping...");
    EXPECT_FALSE(startButton(w)->isEnabled());
    startButton(w)->click(); // a disabled button: nothing happens
    ASSERT_TRUE(waitIdle(w));
    EXPECT_TRUE(waitFor([&] { return bool(*abandoned); })) << "the page was read to its end";
    EXPECT_EQ(statusText(), "0 new links added");
    EXPECT_EQ(grabberStatus(w), "");
    // Even early.html, which the server had already sent, is missing: a page cut short adds none
    // of its links.
    EXPECT_EQ(listLines(), QStringList{"https://kept.example/list-line"});
    EXPECT_EQ(runningThreads(), 0);
}

TEST_F(GrabberTest, ClosingTheWindowDuringACrawlStopsItWithoutTouchingTheWindow) {
    std::atomic<bool> release{false};
    const auto abandoned =
        slowPage("/slow.html", "<a href=\"early.html\">", "<a href=\"late.html\">", release);
    QPointer<ui::TFormURLGrabber> w = openGrabber();
    start(w, url("/slow.html"));
    ASSERT_TRUE(
        waitFor([&] { return grabberStatus(w).startsWith("Loading: ") && server.requestCount() == 2; }));
    // A marker text, so that the count awaited below can only come from this crawl.
    form().ShowStatusText("-");
    w->close();
    // The crawl's count comes last of all it posts: once it shows, nothing of the crawl is left to come.
    ASSERT_TRUE(waitFor([&] { return w.isNull() && statusText() == "0 new links added"; }));
    EXPECT_TRUE(waitFor([&] { return runningThreads() == 0 && bool(*abandoned); }))
        << "the page was read to its end";
    EXPECT_EQ(listLines(), QStringList{"https://kept.example/list-line"});
    // The main window and a new grabber work on.
    page("/next.html", "<a href=\"next-link.html\">");
    ui::TFormURLGrabber* next = openGrabber();
    start(next, url("/next.html"));
    ASSERT_TRUE(waitIdle(next));
    EXPECT_EQ(statusText(), "1 new links added");
}

TEST_F(GrabberTest, StartsThatCannotBeFetchedEndWithACountOfZero) {
    server.route("/loop", [](const Request&, Connection& c) {
        c.respond("HTTP/1.1 302 Found", "", {"Location: /loop"});
    });
    server.route("/missing", [](const Request&, Connection& c) {
        // The error page carries a link to show that the body of a 404 reply is not searched.
        c.respond("HTTP/1.1 404 Not Found", "<a href=\"from-error-page.html\">");
    });
    ui::TFormURLGrabber* w = openGrabber();
    // In turn: a host name with an empty label, a port where nothing listens, a redirect to itself
    // and an error status.
    for (const QString& start :
         {QStringLiteral("http://a..invalid/"), QStringLiteral("http://127.0.0.1:1/x.html"), url("/loop"),
          url("/missing")}) {
        // Each pass ends with the same text, so without this reset the count left by the previous
        // pass would satisfy the check.
        form().ShowStatusText("-");
        this->start(w, start);
        ASSERT_TRUE(waitIdle(w)) << start.toStdString();
        EXPECT_EQ(statusText(), "0 new links added") << start.toStdString();
        EXPECT_EQ(grabberStatus(w), "");
    }
    EXPECT_EQ(listLines(), QStringList{"https://kept.example/list-line"});
}

} // namespace
} // namespace ornivex::test

/*
 * Runs a frameless welcome window that pages through entries read from a property list, lets the
 * user subscribe an e-mail address, and keeps a show-at-start-up choice. The constructor loads the
 * pages into _data and advances the stored page index, so each launch opens on the next page. It
 * then builds the widgets in loadWindow. Page navigation wraps at both ends through
 * validateCurrentPageIndex before showCurrentPage draws the page. A subscription checks the
 * address on the GUI thread, runs the save on a worker thread and returns the result to
 * subscriptionDidEnd on the GUI thread. Continue saves the start-up choice, closes the dialog and
 * then runs the callback.
 */
#include "app/KXWelcomeScreenWindowController.h"

#include "controls/Localized.h"
#include "controls/SharedBundle.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HandOver.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/KXServiceUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace {

// The fixed window size, used both for the dialog and for the view that fills it.
constexpr int kWidth = 520, kHeight = 470;

} // namespace

// A title-bar-less dialog: with the frame removed and the background translucent, the rounded
// corners of the styled view are all that shows.
KXTitleBarLessWindow::KXTitleBarLessWindow(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
}

// The validator and the saver start as the service functions but are kept as members, so they can
// be replaced before use. Either one may be empty, and subscribeButtonClicked treats an empty one
// as failure.
KXWelcomeScreenWindowController::KXWelcomeScreenWindowController(const std::string& dataPath)
    : validateEmail(services::KXServiceUtils::validateEmail),
      saveEmailToRemoteDatabase(services::KXServiceUtils::saveEmailToRemoteDatabase) {
    // An empty dataPath selects the bundled resource. If the resource lookup is also empty, no
    // read is tried.
    const std::string path =
        dataPath.empty() ? foundation::Bundle::pathForResource("welcome_screen_data", "plist") : dataPath;
    // Each nested check must pass: the file reads, its root is a dictionary, it has a data key,
    // and that key holds an array. Otherwise _data stays empty and showCurrentPage hides the page
    // area.
    if (std::optional<foundation::Value> file =
            path.empty() ? std::nullopt : foundation::PropertyList::read(path))
        if (const foundation::Dictionary* root = file->getDictionary())
            if (auto pages = root->find("data"); pages != root->end())
                if (const foundation::Array* list = pages->second.getArray()) _data = *list;

    auto& defaults = foundation::UserDefaults::standardUserDefaults();
    _showWelcomeScreenOnStartup = defaults.boolForKey(kShowOnStartupKey);
    // A stored index is advanced by one, while a first run starts at 0. For example, with 3 pages
    // and a stored 2, the index becomes 3 and validateCurrentPageIndex wraps it to 0.
    _currentPageIndex =
        defaults.objectForKey(kCurrentPageIndexKey) ? defaults.integerForKey(kCurrentPageIndexKey) + 1 : 0;
    validateCurrentPageIndex();
    // The shown index is written back at once, so the next launch advances from this page even if
    // the window is never continued.
    defaults.setInteger(_currentPageIndex, kCurrentPageIndexKey);
    defaults.synchronize();
    loadWindow();
}

KXWelcomeScreenWindowController::~KXWelcomeScreenWindowController() {
    // The worker thread is joined before the members go away, because destroying a joinable
    // std::thread calls std::terminate.
    if (_subscription.joinable()) _subscription.join();
    delete _window;
}

void KXWelcomeScreenWindowController::loadWindow() {
    // The window has no parent and is owned by this controller, which deletes it in the
    // destructor.
    _window = new KXTitleBarLessWindow;
    _window->setObjectName("KXWelcomeScreenWindowController");
    _window->setFixedSize(kWidth, kHeight);
    _view = new QWidget(_window);
    _view->setObjectName("welcomeView");
    // The view covers the whole dialog, so the dialog's translucent background shows only outside
    // the view's rounded corners.
    _view->setGeometry(0, 0, kWidth, kHeight);
    _view->setStyleSheet(
        "#welcomeView { background: rgb(34, 36, 40); border: 1px solid rgb(14, 14, 16); border-radius: 12px; "
        "}"
        "QLabel { color: rgb(220, 222, 226); font: 14px 'Helvetica'; }"
        "QLabel#noSpamTextField { color: rgb(140, 146, 153); font: 11px 'Helvetica'; }"
        "QLabel#invalidEmailTextField { color: rgb(232, 112, 96); font: 11px 'Helvetica'; }"
        "QPushButton { color: white; background: rgb(64, 66, 72); border: 1px solid rgb(20, 20, 22);"
        " border-radius: 5px; padding: 5px 14px; font: 13px 'Helvetica'; }"
        "QPushButton#continueButton { background: rgb(72, 148, 232); }"
        "QPushButton#previousPageButton, QPushButton#nextPageButton { font: 22px 'Helvetica'; padding: 2px "
        "10px 6px; }"
        "QLineEdit { color: white; background: transparent; border: none; font: 13px 'Helvetica'; }"
        "#emailFieldBackground { background: rgb(22, 24, 28); border: 1px solid rgb(70, 72, 78); "
        "border-radius: 5px; }"
        "#tickBox { background: rgb(22, 24, 28); border: 1px solid rgb(90, 92, 98); border-radius: 3px; }");
    auto* layout = new QVBoxLayout(_view);
    layout->setContentsMargins(30, 28, 30, 24);
    layout->setSpacing(14);

    // The page area holds the arrows, the picture and the text together, so showCurrentPage can
    // hide all of them at once.
    _pageArea = new QWidget(_view);
    _pageArea->setObjectName("pageArea");
    auto* page = new QVBoxLayout(_pageArea);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(12);
    auto* pictureRow = new QHBoxLayout;
    auto* previous = new QPushButton("‹", _pageArea);
    previous->setObjectName("previousPageButton");
    auto* next = new QPushButton("›", _pageArea);
    next->setObjectName("nextPageButton");
    _imageView = new QLabel(_pageArea);
    _imageView->setObjectName("imageView");
    // The picture keeps a fixed size, and scaled contents stretch any image to fill it.
    _imageView->setFixedSize(380, 217);
    _imageView->setScaledContents(true);
    pictureRow->addWidget(previous);
    pictureRow->addWidget(_imageView, 1, Qt::AlignCenter);
    pictureRow->addWidget(next);
    page->addLayout(pictureRow);
    _infoTextField = new QLabel(_pageArea);
    _infoTextField->setObjectName("infoTextField");
    _infoTextField->setWordWrap(true);
    _infoTextField->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The minimum height keeps the buttons below from moving when a page's text is short or empty.
    _infoTextField->setMinimumHeight(44);
    page->addWidget(_infoTextField);
    layout->addWidget(_pageArea);
    layout->addStretch(1);

    // The subscription row: the field on its background, the button, the busy indicator.
    auto* subscribeRow = new QHBoxLayout;
    _emailFieldBackground = new QWidget(_view);
    _emailFieldBackground->setObjectName("emailFieldBackground");
    auto* fieldLayout = new QHBoxLayout(_emailFieldBackground);
    fieldLayout->setContentsMargins(8, 3, 8, 3);
    _subscribeEmailTextField = new QLineEdit(_emailFieldBackground);
    _subscribeEmailTextField->setObjectName("subscribeEmailTextField");
    _subscribeEmailTextField->setPlaceholderText(localized("Your e-mail address"));
    fieldLayout->addWidget(_subscribeEmailTextField);
    _subscribeButton = new QPushButton(localized("Subscribe"), _view);
    _subscribeButton->setObjectName("subscribeButton");
    _progressIndicator = new QProgressBar(_view);
    _progressIndicator->setObjectName("progressIndicator");
    // A range of 0 to 0 turns the bar into a busy indicator with no progress value. It stays
    // hidden until a subscription starts.
    _progressIndicator->setRange(0, 0);
    _progressIndicator->setFixedSize(90, 10);
    _progressIndicator->setTextVisible(false);
    _progressIndicator->hide();
    subscribeRow->addWidget(_emailFieldBackground, 1);
    subscribeRow->addWidget(_subscribeButton);
    subscribeRow->addWidget(_progressIndicator);
    layout->addLayout(subscribeRow);
    // The thank-you label and the invalid-address label start hidden, and the subscription code
    // shows them.
    _thankYouBox = new QLabel(localized("Thank you for subscribing!"), _view);
    _thankYouBox->setObjectName("thankYouBox");
    _thankYouBox->hide();
    layout->addWidget(_thankYouBox);
    _noSpamTextField =
        new QLabel(localized("News about the program only, a few times a year. No spam."), _view);
    _noSpamTextField->setObjectName("noSpamTextField");
    layout->addWidget(_noSpamTextField);
    _invalidEmailTextField = new QLabel(localized("Please enter a valid e-mail address."), _view);
    _invalidEmailTextField->setObjectName("invalidEmailTextField");
    _invalidEmailTextField->hide();
    layout->addWidget(_invalidEmailTextField);

    auto* bottom = new QHBoxLayout;
    // The start-up toggle is a flat button that holds a tick box and a label, so a click anywhere
    // on the row toggles it.
    auto* toggle = new QPushButton(_view);
    toggle->setObjectName("showOnStartupButton");
    toggle->setFlat(true);
    toggle->setStyleSheet("QPushButton { background: transparent; border: none; padding: 0; }");
    auto* toggleLayout = new QHBoxLayout(toggle);
    toggleLayout->setContentsMargins(0, 0, 0, 0);
    auto* box = new QWidget(toggle);
    box->setObjectName("tickBox");
    box->setFixedSize(16, 16);
    _tickImageView = new QLabel(box);
    _tickImageView->setObjectName("tickImageView");
    _tickImageView->setGeometry(0, 0, 16, 16);
    // The tick label fills the 16 by 16 box. validateCheckbox gives it either the tick image or an
    // empty pixmap.
    _tickImageView->setScaledContents(true);
    auto* toggleText = new QLabel(localized("Show at start-up"), toggle);
    toggleText->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Both children let mouse events pass through, so clicks reach the button under them instead
    // of stopping on the label or the box.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    toggleLayout->addWidget(box);
    toggleLayout->addWidget(toggleText);
    // The fixed size bounds the clickable area to the box and its text.
    toggle->setFixedSize(170, 22);
    auto* continueButton = new QPushButton(localized("Continue"), _view);
    continueButton->setObjectName("continueButton");
    bottom->addWidget(toggle);
    bottom->addStretch(1);
    bottom->addWidget(continueButton);
    layout->addLayout(bottom);

    connect(previous, &QPushButton::clicked, this,
            &KXWelcomeScreenWindowController::onShowPreviousPageButtonClicked);
    connect(next, &QPushButton::clicked, this, &KXWelcomeScreenWindowController::onShowNextPageButtonClicked);
    connect(toggle, &QPushButton::clicked, this,
            &KXWelcomeScreenWindowController::toggleShowOnStartupButtonClicked);
    connect(_subscribeButton, &QPushButton::clicked, this,
            &KXWelcomeScreenWindowController::subscribeButtonClicked);
    connect(continueButton, &QPushButton::clicked, this,
            &KXWelcomeScreenWindowController::continueButtonClick);

    // Set-up once the window exists.
    showCurrentPage();
    validateCheckbox();
}

// Wraps the index in both directions. With 3 pages, 3 becomes 0 and -1 becomes 2. With no pages,
// every index ends at 0 or -1, and showCurrentPage treats both as out of range.
void KXWelcomeScreenWindowController::validateCurrentPageIndex() {
    const int64_t count = int64_t(_data.size());
    // The upper check runs first. With 0 pages, an index of 0 stays at 0 and an index of -1
    // becomes count - 1, which is -1.
    if (_currentPageIndex >= count) _currentPageIndex = 0;
    if (_currentPageIndex < 0) _currentPageIndex = count - 1;
}

void KXWelcomeScreenWindowController::showCurrentPage() {
    // With no page to show the page area stays hidden: a missing file does not end the program.
    if (_currentPageIndex < 0 || _currentPageIndex >= int64_t(_data.size())) {
        std::fprintf(stderr, "Page index is greater than number of pages\n");
        _pageArea->hide();
        return;
    }
    // A page that is not a dictionary is still shown, with empty text, because the lambda below
    // returns empty strings when fields is null.
    const foundation::Value& page = _data[size_t(_currentPageIndex)];
    const foundation::Dictionary* fields = page.getDictionary();
    auto text = [fields](const char* key) -> std::string {
        if (!fields) return "";
        auto found = fields->find(key);
        // A missing key and a value that is not a string both give an empty string.
        const std::string* value = found == fields->end() ? nullptr : found->second.getString();
        return value ? *value : std::string();
    };
    _infoTextField->setText(QString::fromStdString(text("text")));
    _imageView->setPixmap(QPixmap::fromImage(imageNamedAdditional(text("imageName"))));
    // Shows the area again, in case an earlier call had hidden it.
    _pageArea->show();
}

void KXWelcomeScreenWindowController::onShowPreviousPageButtonClicked() {
    // The index may go to -1 here, and validateCurrentPageIndex wraps it to the last page before
    // drawing.
    --_currentPageIndex;
    validateCurrentPageIndex();
    showCurrentPage();
}

void KXWelcomeScreenWindowController::onShowNextPageButtonClicked() {
    ++_currentPageIndex;
    validateCurrentPageIndex();
    showCurrentPage();
}

void KXWelcomeScreenWindowController::toggleShowOnStartupButtonClicked() {
    // Only the in-memory choice changes here. It is written to the defaults only when Continue is
    // clicked.
    _showWelcomeScreenOnStartup = !_showWelcomeScreenOnStartup;
    validateCheckbox();
}

void KXWelcomeScreenWindowController::validateCheckbox() {
    // When the choice is off, an empty pixmap clears the tick and leaves the box empty.
    _tickImageView->setPixmap(_showWelcomeScreenOnStartup
                                  ? QPixmap::fromImage(imageNamedAdditional("ws_checkbox_tick"))
                                  : QPixmap());
}

void KXWelcomeScreenWindowController::subscribeButtonClicked() {
    // A joinable thread means a save is still running or has not yet been joined in
    // subscriptionDidEnd, so a second click is ignored.
    if (_subscription.joinable()) return; // one subscription at a time
    // The no-spam note gives up its place to the busy indicator. It is not shown again on either
    // failure path.
    _subscribeButton->hide();
    _noSpamTextField->hide();
    _progressIndicator->show();
    // The check waits 250 ms so the busy indicator shows before the result. The timer is tied to
    // this object, so it does not fire after the object is destroyed.
    QTimer::singleShot(250, this, [this] {
        // Surrounding white space is removed before the address is checked and sent.
        const std::string address = _subscribeEmailTextField->text().trimmed().toStdString();
        // An empty validator counts as a rejection, the same as an address the validator refuses.
        if (!validateEmail || !validateEmail(address)) {
            _subscribeButton->show();
            _progressIndicator->hide();
            _invalidEmailTextField->show();
            return;
        }
        _invalidEmailTextField->hide();
        // The network call would freeze the window: it runs on a worker and reports back here.
        _subscription = std::thread([this, address, save = saveEmailToRemoteDatabase] {
            // An empty saver counts as a failed save.
            const bool saved = save && save(address);
            // A queued invocation runs subscriptionDidEnd on this object's thread, where it is
            // safe to change the widgets.
            QMetaObject::invokeMethod(this,
                                      foundation::HandOver([this, saved] { subscriptionDidEnd(saved); }),
                                      Qt::QueuedConnection);
        });
    });
}

void KXWelcomeScreenWindowController::subscriptionDidEnd(bool saved) {
    // The worker has already posted this call, so the join only waits for it to return. Joining
    // also makes _subscription non-joinable again, which lets another subscription start.
    if (_subscription.joinable()) _subscription.join();
    if (!saved) {
        // On failure, the button and the field come back without a message, so the user can try
        // again.
        _subscribeButton->show();
        _progressIndicator->hide();
        return;
    }
    _progressIndicator->hide();
    // On success, the field and its background are hidden and the subscribe button stays hidden,
    // so no second subscription can be started.
    _subscribeEmailTextField->hide();
    _emailFieldBackground->hide();
    _thankYouBox->show();
}

void KXWelcomeScreenWindowController::continueButtonClick() {
    auto& defaults = foundation::UserDefaults::standardUserDefaults();
    // The start-up choice is saved only here, so closing the window any other way keeps the
    // earlier value.
    defaults.setBool(_showWelcomeScreenOnStartup, kShowOnStartupKey);
    defaults.synchronize();
    // The dialog is finished before the callback runs, so the callback runs after the window has
    // closed.
    _window->done(QDialog::Accepted);
    if (callback) callback();
}

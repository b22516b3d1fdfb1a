/*
 * Reads and writes the application's settings through m_configInfos, an in-memory cache in front
 * of a UserDefaults domain. A typical getter looks in the cache first, then in the domain, and
 * replaces an unusable value by a default. A typical setter compares with its getter and hands a
 * real change to setConfigInfoValue, which either saves that key at once or marks the object
 * dirty. Saving walks kRows, so a key without a row there is not written. The favourite folders
 * have a further list cache, which must be copied to m_configInfos before it can be saved.
 */
#include "MainConfig.h"

#include "platform/UserDefaults.h"

#include <QVariant>

namespace {

const QString kFilePropertyMaskNumber = QStringLiteral("filePropertyMaskNumber");
const QString kFilePropertyMaskOld = QStringLiteral("filePropertyMask");
const QString kLastSaveAsDirUrl = QStringLiteral("lastSaveAsDirUrl");
const QString kLastSaveDirUrlForFavFile = QStringLiteral("lastSaveDirUrlForFavFile");
const QString kPhotoBinVisibleMode = QStringLiteral("photoBinVisibleMode");
const QString kCurShareWebsiteType = QStringLiteral("curShareWebsiteType");
const QString kFavoriteThumbZoomValue = QStringLiteral("favoriteThumbZoomValue");
const QString kBrowserThumbZoomValue = QStringLiteral("browserThumbZoomValue");
const QString kKeepScale = QStringLiteral("KeepScale");
const QString kMouseWheelEnabled = QStringLiteral("MouseWheelEnabled");
const QString kMouseWheelMode = QStringLiteral("mouseWheelMode");
const QString kZoomMode = QStringLiteral("ZoomMode");
const QString kSortByType = QStringLiteral("sortByType");
const QString kBatchRenameConfigNameBase = QStringLiteral("batchRenameConfigNameBase");
const QString kBatchResizeConfigInfo = QStringLiteral("batchResizeConfigInfo");
const QString kBatchConvertConfigInfo = QStringLiteral("batchConvertConfigInfo");
const QString kMainWindowFrame = QStringLiteral("MainWindowFrame");
const QString kEditWindowFrame = QStringLiteral("EditWindowFrame");
const QString kNavigationWindowOrigin = QStringLiteral("NavigationWindowOrigin");
const QString kInfoWindowOrigin = QStringLiteral("InfoWindowOrigin");
const QString kDefaultViewerConfigured = QStringLiteral("defaultViewerConfigured");
const QString kPrevAssociatedApps = QStringLiteral("prevAssociatedApps");
const QString kCurOptionTabType = QStringLiteral("curOptionTabType");
const QString kUserHasDoneRate = QStringLiteral("userHasDoneRate");
const QString kRunVersionBeforeRate = QStringLiteral("runVersionBeforeRate");
const QString kRunCountBeforeRate = QStringLiteral("runCountBeforeRate");
const QString kLoveTipsAlreadyShowed = QStringLiteral("loveTipsAlreadyShowed");
const QString kExitFavoriteTipsAlreadyShowed = QStringLiteral("ExitFavoriteTipsAlreadyShowed");
const QString kViewPhotosInSubfolder = QStringLiteral("ViewPhotosInSubfolder");
const QString kFavoriteFolders = QStringLiteral("FavoriteFolders");
const QString kRemoveTrashWarning = QStringLiteral("removeTrashWarning");
const QString kCurSlideshowEffectDuration = QStringLiteral("curSlideshowEffectDuration");

// Chooses the save method, and with it the stored form, that saveForKey uses for a key.
enum class Kind { Integer, Double, Url, Object, Array };
struct Row {
    const QString *key;
    Kind kind;
};

// The keys in the order save writes them. The share login rows are absent on
// purpose: credentials are never stored.
const Row kRows[] = {
    {&kFilePropertyMaskNumber, Kind::Object},
    {&kLastSaveAsDirUrl, Kind::Url},
    {&kLastSaveDirUrlForFavFile, Kind::Url},
    {&kPhotoBinVisibleMode, Kind::Integer},
    {&kCurShareWebsiteType, Kind::Integer},
    {&kFavoriteThumbZoomValue, Kind::Double},
    {&kBrowserThumbZoomValue, Kind::Double},
    {&kKeepScale, Kind::Integer},
    {&kMouseWheelEnabled, Kind::Integer},
    {&kMouseWheelMode, Kind::Integer},
    {&kZoomMode, Kind::Integer},
    {&kSortByType, Kind::Integer},
    {&kBatchRenameConfigNameBase, Kind::Object},
    {&kBatchResizeConfigInfo, Kind::Object},
    {&kBatchConvertConfigInfo, Kind::Object},
    {&kMainWindowFrame, Kind::Object},
    {&kEditWindowFrame, Kind::Object},
    {&kNavigationWindowOrigin, Kind::Object},
    {&kInfoWindowOrigin, Kind::Object},
    {&kDefaultViewerConfigured, Kind::Integer},
    {&kPrevAssociatedApps, Kind::Object},
    {&kCurOptionTabType, Kind::Integer},
    {&kUserHasDoneRate, Kind::Integer},
    {&kRunVersionBeforeRate, Kind::Object},
    {&kRunCountBeforeRate, Kind::Integer},
    {&kLoveTipsAlreadyShowed, Kind::Integer},
    {&kExitFavoriteTipsAlreadyShowed, Kind::Integer},
    {&kViewPhotosInSubfolder, Kind::Integer},
    {&kFavoriteFolders, Kind::Array},
};

// Accepts both forms a URL takes here: the QUrl that setUrl puts in the cache and the string that
// saveURLValueForKey writes to the domain.
QUrl toUrl(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QUrl)
        return v.toUrl();
    const QString s = v.toString();
    return s.isEmpty() ? QUrl() : QUrl(s);
}

// Components are narrowed to float, the type floatOf reads back, so a coordinate that float cannot
// hold exactly returns slightly changed.
QVariantMap rectDictionary(const QRectF &r)
{
    return {{QStringLiteral("Original_X"), float(r.x())},
            {QStringLiteral("Original_Y"), float(r.y())},
            {QStringLiteral("Size_Width"), float(r.width())},
            {QStringLiteral("Size_Height"), float(r.height())}};
}

QVariantMap pointDictionary(const QPointF &p)
{
    return {{QStringLiteral("Original_X"), float(p.x())}, {QStringLiteral("Original_Y"), float(p.y())}};
}

// A missing component reads as 0, because toFloat on an invalid QVariant gives 0.
float floatOf(const QVariantMap &m, const char *key)
{
    return m.value(QLatin1String(key)).toFloat();
}

} // namespace

// A null domain selects the standard user defaults. Later reads and saves use the pointer, so the
// domain has to outlive this object.
MainConfig::MainConfig(UserDefaults *domain)
    : m_domain(domain ? domain : &UserDefaults::standardUserDefaults())
{
}

// Looks in the cache, then in the domain. A domain value equal to invalidValueForCheck counts as
// not set and gives way to the default; the callers here pass 0 for it, so a stored 0 cannot be
// told from a missing entry.
qint64 MainConfig::integerValueForKey(const QString &key, qint64 defaultValue, qint64 invalidValueForCheck)
{
    if (key.isEmpty())
        return defaultValue;
    auto it = m_configInfos.constFind(key);
    if (it != m_configInfos.constEnd())
        return it->toLongLong();
    qint64 v = m_domain->integerForKey(key);
    if (v == invalidValueForCheck)
        v = defaultValue;
    // The default is cached as well, so a later full save writes it to the domain if the key has a
    // row. This does not set m_dirty, so reading alone causes no write.
    m_configInfos.insert(key, v);
    return v;
}

QVariant MainConfig::configInfoValueForKey(const QString &key)
{
    if (key.isEmpty())
        return {};
    auto it = m_configInfos.constFind(key);
    if (it != m_configInfos.constEnd())
        return *it;
    QVariant v = m_domain->objectForKey(key);
    // A missing value is not cached, so the next call asks the domain again.
    if (v.isValid() && !v.isNull())
        m_configInfos.insert(key, v);
    return v;
}

// The common end of the setters that go through the cache. A missing value or empty key is
// ignored, so a setting cannot be removed this way. It does not compare with the old value;
// callers that want to avoid needless writes do that first.
void MainConfig::setConfigInfoValue(const QVariant &value, const QString &key)
{
    if (!value.isValid() || value.isNull() || key.isEmpty())
        return;
    m_configInfos.insert(key, value);
    // With automatic saving only this key is written, and m_dirty stays as it was because the
    // change is already in the domain.
    if (m_autoSaveWhenChanged)
        saveForKey(key);
    else
        m_dirty = true;
}

// currentValue is the getter's result, with defaults applied. Setting a value equal to the default
// on a fresh domain is therefore no change and does not mark the object dirty.
void MainConfig::setIntegerValue(qint64 value, const QString &key, qint64 currentValue)
{
    if (!key.isEmpty() && value != currentValue)
        setConfigInfoValue(value, key);
}

QUrl MainConfig::urlForKey(const QString &key)
{
    return toUrl(configInfoValueForKey(key));
}

void MainConfig::setUrl(const QUrl &url, const QString &key)
{
    if (url == urlForKey(key))
        return;
    if (url.isEmpty())
        return;   // a missing URL is ignored
    setConfigInfoValue(url, key);
}

std::optional<QPointF> MainConfig::pointValueForKey(const QString &key)
{
    if (key.isEmpty())
        return std::nullopt;
    const QVariant v = configInfoValueForKey(key);
    // Anything other than a dictionary under the key, including no entry at all, counts as no
    // point.
    if (v.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap m = v.toMap();
    return QPointF(floatOf(m, "Original_X"), floatOf(m, "Original_Y"));
}

void MainConfig::setPointValue(const std::optional<QPointF> &point, const QString &key)
{
    const QPointF p = point.value_or(QPointF());
    // No point and the point (0, 0) are treated alike: neither is stored, and the previous entry
    // stays.
    if (p.isNull() || point == pointValueForKey(key))
        return;
    setConfigInfoValue(pointDictionary(p), key);
}

std::optional<QRectF> MainConfig::rectValueForKey(const QString &key)
{
    if (key.isEmpty())
        return std::nullopt;
    const QVariant v = configInfoValueForKey(key);
    if (v.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap m = v.toMap();
    return QRectF(floatOf(m, "Original_X"), floatOf(m, "Original_Y"), floatOf(m, "Size_Width"),
                  floatOf(m, "Size_Height"));
}

void MainConfig::setRectValue(const std::optional<QRectF> &rect, const QString &key)
{
    // All four numbers are tested because QRectF::isNull looks only at width and height. A
    // rectangle at (10, 10) with no size is therefore stored, while one that is zero throughout is
    // ignored.
    if (!rect || (rect->x() == 0 && rect->y() == 0 && rect->width() == 0 && rect->height() == 0))
        return;
    if (rect == rectValueForKey(key))
        return;
    setConfigInfoValue(rectDictionary(*rect), key);
}

// The filter behind the save methods: an empty checkKey lets every key pass, otherwise only the
// matching one does. It reads the cache alone, so a setting that was neither read into it nor set
// gives an invalid value and is skipped on saving.
QVariant MainConfig::objectValueForKey(const QString &key, const QString &checkKey) const
{
    if (key.isEmpty() || !(checkKey.isEmpty() || checkKey == key))
        return {};
    return m_configInfos.value(key);
}

void MainConfig::saveIntegerValueForKey(const QString &key, const QString &checkKey)
{
    const QVariant v = objectValueForKey(key, checkKey);
    if (v.isValid())
        m_domain->setInteger(v.toLongLong(), key);
}

void MainConfig::saveDoubleValueForKey(const QString &key, const QString &checkKey)
{
    const QVariant v = objectValueForKey(key, checkKey);
    if (v.isValid())
        m_domain->setDouble(v.toDouble(), key);
}

void MainConfig::saveURLValueForKey(const QString &key, const QString &checkKey)
{
    const QVariant v = objectValueForKey(key, checkKey);
    // Stored as a string, which toUrl turns back into a QUrl on the next load.
    if (v.isValid())
        m_domain->setObject(toUrl(v).toString(), key);
}

void MainConfig::saveObjectValueForKey(const QString &key, const QString &checkKey)
{
    const QVariant v = objectValueForKey(key, checkKey);
    if (v.isValid())
        m_domain->setObject(v, key);
}

void MainConfig::saveArrayValueForKey(const QString &key, const QString &checkKey)
{
    const QVariant v = objectValueForKey(key, checkKey);
    if (v.isValid())
        m_domain->setObject(v.toList(), key);
}

// Each row is offered to its save method together with key, and objectValueForKey drops the rows
// that do not match. With kZoomMode one row is written; the call without an argument in save is
// the one that covers the whole table. The domain is synchronized once, after the loop.
void MainConfig::saveForKey(const QString &key)
{
    for (const Row &row : kRows) {
        switch (row.kind) {
        case Kind::Integer: saveIntegerValueForKey(*row.key, key); break;
        case Kind::Double: saveDoubleValueForKey(*row.key, key); break;
        case Kind::Url: saveURLValueForKey(*row.key, key); break;
        case Kind::Object: saveObjectValueForKey(*row.key, key); break;
        case Kind::Array: saveArrayValueForKey(*row.key, key); break;
        }
    }
    m_domain->synchronize();
}

void MainConfig::save(bool synchronizeWhenClean)
{
    // Dirty settings are written in full, since m_dirty does not record which key changed;
    // saveForKey also synchronizes. With nothing dirty, the domain is synchronized only on
    // request.
    if (m_dirty) {
        saveForKey();
        m_dirty = false;
    } else if (synchronizeWhenClean) {
        m_domain->synchronize();
    }
}

QList<int> MainConfig::supportedShareWebsiteTypes() { return {1, 2, 3}; }

// Gives an empty name for a type without a login entry, which shareAutoLoginInfoForWebsite takes
// as no information.
QString MainConfig::keyNameByWebsiteType(int shareType)
{
    switch (shareType) {
    case 1: return QStringLiteral("shareLoginInfoFaceBook");
    case 2: return QStringLiteral("shareLoginInfoFlickr");
    case 3: return QStringLiteral("shareLoginInfoTwitter");
    default: return {};
    }
}

// Wider than supportedShareWebsiteTypes: 33, 34 and 35 are accepted as the current type too,
// though keyNameByWebsiteType has no key for them.
bool MainConfig::isShareTypeSupported(int shareType)
{
    switch (shareType) {
    case 1: case 2: case 3: case 33: case 34: case 35: return true;
    default: return false;
    }
}

QList<int> MainConfig::slideshowEffectDurations() { return {1, 2, 3, 4, 5, 10, 20, 30}; }

// ---- helpers for the two boolean encodings ----

bool MainConfig::boolean12(const QString &key, qint64 defaultValue)
{
    // This encoding stores 1 for true and 2 for false, which leaves 0 free to mean not set. A
    // setting can so default to true and still remember that it was switched off; with 0 for
    // false, the default would come back on the next load.
    return integerValueForKey(key, defaultValue, 0) == 1;
}

void MainConfig::setBoolean12(bool value, const QString &key, bool current)
{
    if (value != current)
        setConfigInfoValue(qint64(value ? 1 : 2), key);
}

bool MainConfig::boolean10(const QString &key)
{
    // This encoding stores 1 and 0, so not set and false read the same. It suits only settings
    // whose default is false.
    return integerValueForKey(key, 0, 0) != 0;
}

void MainConfig::setBoolean10(bool value, const QString &key, bool current)
{
    if (value != current)
        setConfigInfoValue(qint64(value ? 1 : 0), key);
}

double MainConfig::zoomValue(const QString &key)
{
    auto it = m_configInfos.constFind(key);
    if (it != m_configInfos.constEnd())
        return it->toDouble();
    double v = m_domain->doubleForKey(key);
    // The range is checked on values from the domain, not on cached ones. A missing entry that
    // reads as 0, or a stored 1.5, becomes 0.45; the negated test also catches NaN.
    if (!(v >= 0.4 && v <= 1.0))
        v = 0.45;
    m_configInfos.insert(key, v);
    return v;
}

// Compares with the stored value itself, not with a default, so the first store of an empty
// dictionary counts as a change and is kept.
void MainConfig::setObjectIfChanged(const QVariant &value, const QString &key)
{
    if (!value.isValid() || value.isNull())
        return;
    if (configInfoValueForKey(key) == value)
        return;
    setConfigInfoValue(value, key);
}

// ---- the settings ----

qint64 MainConfig::filePropertyMask()
{
    const QVariant v = configInfoValueForKey(kFilePropertyMaskNumber);
    if (v.isValid() && !v.isNull())
        return v.toLongLong();
    // Without an entry under the newer key, the mask comes from the older one, and 0 there gives
    // 14. Caching the result under the newer key lets the next full save carry it over, after
    // which the older key is no longer consulted.
    qint64 mask = m_domain->integerForKey(kFilePropertyMaskOld);
    if (mask == 0)
        mask = 14;
    m_configInfos.insert(kFilePropertyMaskNumber, mask);
    return mask;
}

// Stored without comparing, so setting the same mask again still saves or marks the object dirty.
void MainConfig::setFilePropertyMask(qint64 mask) { setConfigInfoValue(mask, kFilePropertyMaskNumber); }

QUrl MainConfig::lastSaveAsDirUrl() { return urlForKey(kLastSaveAsDirUrl); }
void MainConfig::setLastSaveAsDirUrl(const QUrl &url) { setUrl(url, kLastSaveAsDirUrl); }
QUrl MainConfig::lastSaveDirUrlForFavFile() { return urlForKey(kLastSaveDirUrlForFavFile); }
void MainConfig::setLastSaveDirUrlForFavFile(const QUrl &url) { setUrl(url, kLastSaveDirUrlForFavFile); }

bool MainConfig::photoBinVisible() { return boolean12(kPhotoBinVisibleMode, 1); }
void MainConfig::setPhotoBinVisible(bool visible) { setBoolean12(visible, kPhotoBinVisibleMode, photoBinVisible()); }

int MainConfig::curShareType()
{
    const qint64 v = integerValueForKey(kCurShareWebsiteType, 1, 0);
    // An unsupported stored type is reported as 1, but the cached number is not changed. Since
    // setCurShareType compares with this result, setting 1 in that state stores nothing.
    return isShareTypeSupported(int(v)) ? int(v) : 1;
}

void MainConfig::setCurShareType(int shareType) { setIntegerValue(shareType, kCurShareWebsiteType, curShareType()); }

double MainConfig::favoriteThumbZoomValue() { return zoomValue(kFavoriteThumbZoomValue); }
void MainConfig::setFavoriteThumbZoomValue(double value)
{
    if (value != favoriteThumbZoomValue())
        setConfigInfoValue(value, kFavoriteThumbZoomValue);
}
double MainConfig::browserThumbZoomValue() { return zoomValue(kBrowserThumbZoomValue); }
void MainConfig::setBrowserThumbZoomValue(double value)
{
    if (value != browserThumbZoomValue())
        setConfigInfoValue(value, kBrowserThumbZoomValue);
}

QVariantMap MainConfig::shareAutoLoginInfoForWebsite(int shareType)
{
    const QString key = keyNameByWebsiteType(shareType);
    if (key.isEmpty())
        return {};
    // Read straight from the domain and not put in m_configInfos, so the login data cannot reach
    // the save methods.
    return m_domain->dictionaryForKey(key);
}

// Off is stored as 0, which integerValueForKey takes as not set and replaces by 2. Neither 0 nor 2
// equals 1, so the result is false either way.
bool MainConfig::keepZoomScale() { return integerValueForKey(kKeepScale, 2, 0) == 1; }
void MainConfig::setKeepZoomScale(bool keep) { setBoolean10(keep, kKeepScale, keepZoomScale()); }
bool MainConfig::mouseWheelEnabled() { return boolean12(kMouseWheelEnabled, 1); }
void MainConfig::setMouseWheelEnabled(bool enabled) { setBoolean12(enabled, kMouseWheelEnabled, mouseWheelEnabled()); }
bool MainConfig::zoomWhileMouseWheel() { return boolean12(kMouseWheelMode, 1); }
void MainConfig::setZoomWhileMouseWheel(bool zoom) { setBoolean12(zoom, kMouseWheelMode, zoomWhileMouseWheel()); }
// Unlike the other settings in this encoding, this one is off by default, as 2 stands for false.
bool MainConfig::animationZoom() { return boolean12(kZoomMode, 2); }
void MainConfig::setAnimationZoom(bool animated) { setBoolean12(animated, kZoomMode, animationZoom()); }

int MainConfig::sortByType()
{
    const qint64 v = integerValueForKey(kSortByType, 1, 0);
    // Bit 0x1000 is a flag beside the sort type and is masked off for the check. An unknown type
    // falls back to 1 and keeps the flag: 0x1003 has base 3 and gives 0x1001, while 0x1002 has
    // base 2 and is returned unchanged.
    const qint64 base = v & ~qint64(0x1000);
    if (base != 1 && base != 2)
        return int((v & 0x1000) | 1);
    return int(v);
}

void MainConfig::setSortByType(int sortType)
{
    // 0 is the mark for not set in sortByType, so it is not accepted as a value.
    if (sortType == 0)
        return;
    setIntegerValue(sortType, kSortByType, sortByType());
}

QString MainConfig::batchRenameConfigNameBase() { return configInfoValueForKey(kBatchRenameConfigNameBase).toString(); }
void MainConfig::setBatchRenameConfigNameBase(const QString &base)
{
    // Tested here because in Qt 6 a QVariant holding a null QString is not itself null and would
    // pass the check in setObjectIfChanged. An empty but non-null string is stored.
    if (!base.isNull())
        setObjectIfChanged(base, kBatchRenameConfigNameBase);
}
QVariantMap MainConfig::batchResizeConfigInfo() { return configInfoValueForKey(kBatchResizeConfigInfo).toMap(); }
void MainConfig::setBatchResizeConfigInfo(const QVariantMap &info) { setObjectIfChanged(info, kBatchResizeConfigInfo); }
QVariantMap MainConfig::batchConvertConfigInfo() { return configInfoValueForKey(kBatchConvertConfigInfo).toMap(); }
void MainConfig::setBatchConvertConfigInfo(const QVariantMap &info) { setObjectIfChanged(info, kBatchConvertConfigInfo); }

// Empty until a frame has been stored, so callers must be ready to choose their own placement. The
// same holds for the edit window's frame and the two origins below.
std::optional<QRectF> MainConfig::mainWindowFrame() { return rectValueForKey(kMainWindowFrame); }
void MainConfig::setMainWindowFrame(const std::optional<QRectF> &frame) { setRectValue(frame, kMainWindowFrame); }
std::optional<QRectF> MainConfig::editWindowFrame() { return rectValueForKey(kEditWindowFrame); }
void MainConfig::setEditWindowFrame(const std::optional<QRectF> &frame) { setRectValue(frame, kEditWindowFrame); }
std::optional<QPointF> MainConfig::navigationWindowOrigin() { return pointValueForKey(kNavigationWindowOrigin); }
void MainConfig::setNavigationWindowOrigin(const std::optional<QPointF> &origin) { setPointValue(origin, kNavigationWindowOrigin); }
std::optional<QPointF> MainConfig::infoWindowOrigin() { return pointValueForKey(kInfoWindowOrigin); }
void MainConfig::setInfoWindowOrigin(const std::optional<QPointF> &origin) { setPointValue(origin, kInfoWindowOrigin); }

bool MainConfig::defaultViewerConfigured() { return boolean10(kDefaultViewerConfigured); }
void MainConfig::setDefaultViewerConfigured(bool configured) { setBoolean10(configured, kDefaultViewerConfigured, defaultViewerConfigured()); }
QVariantMap MainConfig::prevAssociatedApps() { return configInfoValueForKey(kPrevAssociatedApps).toMap(); }
// Tells a stored empty dictionary from no entry at all, which prevAssociatedApps cannot, as it
// returns an empty map for both.
bool MainConfig::hasPrevAssociatedApps() { return configInfoValueForKey(kPrevAssociatedApps).isValid(); }
void MainConfig::setPrevAssociatedApps(const QVariantMap &apps) { setObjectIfChanged(apps, kPrevAssociatedApps); }
int MainConfig::curOptionTabType() { return int(integerValueForKey(kCurOptionTabType, 2, 0)); }
void MainConfig::setCurOptionTabType(int tab) { setIntegerValue(tab, kCurOptionTabType, curOptionTabType()); }
bool MainConfig::userHasDoneRate() { return boolean10(kUserHasDoneRate); }
void MainConfig::setUserHasDoneRate(bool done) { setBoolean10(done, kUserHasDoneRate, userHasDoneRate()); }
QString MainConfig::runVersionBeforeRate() { return configInfoValueForKey(kRunVersionBeforeRate).toString(); }
void MainConfig::setRunVersionBeforeRate(const QString &version)
{
    // A null string is stopped here for the same reason as in setBatchRenameConfigNameBase.
    if (!version.isNull())
        setObjectIfChanged(version, kRunVersionBeforeRate);
}
qint64 MainConfig::runCountBeforeRate() { return integerValueForKey(kRunCountBeforeRate, 0, 0); }
void MainConfig::setRunCountBeforeRate(qint64 count) { setIntegerValue(count, kRunCountBeforeRate, runCountBeforeRate()); }
bool MainConfig::loveTipsAlreadyShowed() { return boolean10(kLoveTipsAlreadyShowed); }
void MainConfig::setLoveTipsAlreadyShowed(bool showed) { setBoolean10(showed, kLoveTipsAlreadyShowed, loveTipsAlreadyShowed()); }
bool MainConfig::exitFavoriteTipsAlreadyShowed() { return boolean10(kExitFavoriteTipsAlreadyShowed); }
void MainConfig::setExitFavoriteTipsAlreadyShowed(bool showed)
{
    setBoolean10(showed, kExitFavoriteTipsAlreadyShowed, exitFavoriteTipsAlreadyShowed());
}
bool MainConfig::viewPhotosInSubfolder() { return boolean10(kViewPhotosInSubfolder); }
void MainConfig::setViewPhotosInSubfolder(bool on) { setBoolean10(on, kViewPhotosInSubfolder, viewPhotosInSubfolder()); }

// Loads the list on first use, from m_configInfos if it is there, else from the domain. The caller
// gets a reference to the cached list itself: edits made through it show in later calls, but
// m_configInfos receives them only when addFavoriteFolders or removeFavoriteFolders copies the
// list.
QStringList &MainConfig::favoriteFolders()
{
    if (!m_favoriteFolders) {
        QVariant v = m_configInfos.value(kFavoriteFolders);
        if (!v.isValid())
            v = m_domain->objectForKey(kFavoriteFolders);
        m_favoriteFolders = v.toStringList();
    }
    return *m_favoriteFolders;
}

// Replaces the list cache only; m_configInfos keeps its earlier list until a folder is added or
// removed.
void MainConfig::setFavoriteFolders(const QStringList &folders) { m_favoriteFolders = folders; }

void MainConfig::addFavoriteFolders(const QString &folder)
{
    // The call loads the list if needed, which is what makes dereferencing m_favoriteFolders valid
    // on the next line. Duplicates are not filtered out.
    favoriteFolders().append(folder);
    // The save methods read m_configInfos and know nothing of m_favoriteFolders, so the list is
    // copied there before save runs.
    m_configInfos.insert(kFavoriteFolders, *m_favoriteFolders);
    save(true);
    m_dirty = true;
}

void MainConfig::removeFavoriteFolders(const QString &folder)
{
    if (m_favoriteFolders) {
        QStringList &list = *m_favoriteFolders;
        for (int i = 0; i < list.size(); ++i) {
            // The first entry that matches apart from case decides the spelling, and the entries
            // with exactly that spelling are removed. Entries in another casing stay.
            if (list.at(i).compare(folder, Qt::CaseInsensitive) == 0) {
                const QString found = list.at(i);
                list.removeAll(found);
                // The list has just shrunk, so the loop ends here instead of going on with an old
                // index.
                break;
            }
        }
        m_configInfos.insert(kFavoriteFolders, list);
    }
    save(true);
    m_dirty = true;
}

bool MainConfig::showRemoveWarning()
{
    // This setting lives in m_configInfos alone: it is not looked up in the domain and has no row
    // in kRows, so the warning is on again for each new MainConfig.
    auto it = m_configInfos.constFind(kRemoveTrashWarning);
    if (it != m_configInfos.constEnd())
        return it->toBool();
    m_configInfos.insert(kRemoveTrashWarning, true);
    return true;
}

// Bypasses setConfigInfoValue, so changing it neither saves anything nor marks the object dirty.
void MainConfig::setShowRemoveWarning(bool show) { m_configInfos.insert(kRemoveTrashWarning, show); }

qint64 MainConfig::curSlideshowEffectDuration()
{
    const qint64 v = integerValueForKey(kCurSlideshowEffectDuration, 2, 0);
    // Only the durations on offer are returned: a stored 7 gives 2, while 10 is kept.
    return slideshowEffectDurations().contains(int(v)) ? v : 2;
}

void MainConfig::setCurSlideshowEffectDuration(qint64 seconds)
{
    // The new value is not checked here. One outside the offered list is cached, and the getter
    // answers 2 for it.
    setIntegerValue(seconds, kCurSlideshowEffectDuration, curSlideshowEffectDuration());
}

/*
 * Gives the rest of the program typed access to its preferences, so that callers of the named
 * settings need no key strings; the generic operations take the key as an argument. Values of many
 * types share one map of QVariant, while the favourite folders have a typed list beside it. One
 * flag covers pending changes to the whole store. The class declares no destructor and the
 * implicit one writes nothing, so a save has to run before the object goes away or unsaved changes
 * are lost.
 */
#pragma once
// The application's settings: typed accessors over the user-defaults domain
// with a lazy read-through cache. Setters change the cache and mark the store
// dirty; save() writes every cached key back in one pass. Main thread only.
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

class UserDefaults;

// Copying is not disabled: a copy gets its own cache and dirty flag but points at the same domain,
// so a later change in one object does not show in the other's cache.
class MainConfig {
public:
    // The store reads and writes the given domain (the standard one when null).
    explicit MainConfig(UserDefaults *domain = nullptr);

    // Generic operations.
    qint64 integerValueForKey(const QString &key, qint64 defaultValue, qint64 invalidValueForCheck);
    QVariant configInfoValueForKey(const QString &key);
    // The value comes first here and the key second, the reverse of a lookup. A QString converts
    // implicitly to QVariant, so a swapped call with a string value still compiles.
    void setConfigInfoValue(const QVariant &value, const QString &key);
    // The caller passes in the current value, since this function is not given the key's default
    // and could not work out the effective value of an unset key.
    void setIntegerValue(qint64 value, const QString &key, qint64 currentValue);
    QUrl urlForKey(const QString &key);
    void setUrl(const QUrl &url, const QString &key);
    // An empty optional stands for no point, which keeps it distinct from a real point at (0, 0).
    std::optional<QPointF> pointValueForKey(const QString &key);
    void setPointValue(const std::optional<QPointF> &point, const QString &key);
    std::optional<QRectF> rectValueForKey(const QString &key);
    void setRectValue(const std::optional<QRectF> &rect, const QString &key);
    // Being const, this cannot fill the cache or touch the dirty flag, unlike the non-const
    // getters. Both arguments are strings, so swapping them compiles unnoticed.
    QVariant objectValueForKey(const QString &key, const QString &checkKey) const;
    void saveIntegerValueForKey(const QString &key, const QString &checkKey);
    void saveDoubleValueForKey(const QString &key, const QString &checkKey);
    void saveURLValueForKey(const QString &key, const QString &checkKey);
    void saveObjectValueForKey(const QString &key, const QString &checkKey);
    void saveArrayValueForKey(const QString &key, const QString &checkKey);
    void saveForKey(const QString &key = QString());
    void save(bool synchronizeWhenClean);

    bool dirty() const { return m_dirty; }
    bool autoSaveWhenChanged() const { return m_autoSaveWhenChanged; }
    // Only stores the flag: switching it on does not write changes that are already pending.
    void setAutoSaveWhenChanged(bool on) { m_autoSaveWhenChanged = on; }

    static QList<int> supportedShareWebsiteTypes();
    static QString keyNameByWebsiteType(int shareType);
    static bool isShareTypeSupported(int shareType);
    static QList<int> slideshowEffectDurations();

    // The settings.
    qint64 filePropertyMask();
    void setFilePropertyMask(qint64 mask);
    QUrl lastSaveAsDirUrl();
    void setLastSaveAsDirUrl(const QUrl &url);
    QUrl lastSaveDirUrlForFavFile();
    void setLastSaveDirUrlForFavFile(const QUrl &url);
    bool photoBinVisible();
    void setPhotoBinVisible(bool visible);
    int curShareType();
    void setCurShareType(int shareType);
    double favoriteThumbZoomValue();
    void setFavoriteThumbZoomValue(double value);
    double browserThumbZoomValue();
    void setBrowserThumbZoomValue(double value);
    // Share login information is read but never written: it would sit in the clear.
    QVariantMap shareAutoLoginInfoForWebsite(int shareType);
    bool keepZoomScale();
    void setKeepZoomScale(bool keep);
    bool mouseWheelEnabled();
    void setMouseWheelEnabled(bool enabled);
    bool zoomWhileMouseWheel();
    void setZoomWhileMouseWheel(bool zoom);
    bool animationZoom();
    void setAnimationZoom(bool animated);
    int sortByType();
    void setSortByType(int sortType);
    QString batchRenameConfigNameBase();
    void setBatchRenameConfigNameBase(const QString &base);
    QVariantMap batchResizeConfigInfo();
    void setBatchResizeConfigInfo(const QVariantMap &info);
    QVariantMap batchConvertConfigInfo();
    void setBatchConvertConfigInfo(const QVariantMap &info);
    std::optional<QRectF> mainWindowFrame();
    void setMainWindowFrame(const std::optional<QRectF> &frame);
    std::optional<QRectF> editWindowFrame();
    void setEditWindowFrame(const std::optional<QRectF> &frame);
    std::optional<QPointF> navigationWindowOrigin();
    void setNavigationWindowOrigin(const std::optional<QPointF> &origin);
    std::optional<QPointF> infoWindowOrigin();
    void setInfoWindowOrigin(const std::optional<QPointF> &origin);
    bool defaultViewerConfigured();
    void setDefaultViewerConfigured(bool configured);
    QVariantMap prevAssociatedApps();
    // Whether associations were ever applied (a stored dictionary, possibly empty).
    bool hasPrevAssociatedApps();
    void setPrevAssociatedApps(const QVariantMap &apps);
    int curOptionTabType();
    void setCurOptionTabType(int tab);
    bool userHasDoneRate();
    void setUserHasDoneRate(bool done);
    QString runVersionBeforeRate();
    void setRunVersionBeforeRate(const QString &version);
    qint64 runCountBeforeRate();
    void setRunCountBeforeRate(qint64 count);
    bool loveTipsAlreadyShowed();
    void setLoveTipsAlreadyShowed(bool showed);
    bool exitFavoriteTipsAlreadyShowed();
    void setExitFavoriteTipsAlreadyShowed(bool showed);
    bool viewPhotosInSubfolder();
    void setViewPhotosInSubfolder(bool on);
    // The reference is mutable, and an edit made through it runs no setter, so the edit itself
    // does not set the dirty flag.
    QStringList &favoriteFolders();
    void setFavoriteFolders(const QStringList &folders);
    void addFavoriteFolders(const QString &folder);
    void removeFavoriteFolders(const QString &folder);
    // Kept for the run only, never written: true at every start.
    bool showRemoveWarning();
    void setShowRemoveWarning(bool show);
    // Cached and marked dirty, never written to the domain.
    qint64 curSlideshowEffectDuration();
    void setCurSlideshowEffectDuration(qint64 seconds);

private:
    // The default is a number rather than a bool, because it stands for the stored integer and not
    // for the resulting truth value.
    bool boolean12(const QString &key, qint64 defaultValue);
    void setBoolean12(bool value, const QString &key, bool current);
    bool boolean10(const QString &key);
    void setBoolean10(bool value, const QString &key, bool current);
    double zoomValue(const QString &key);
    void setObjectIfChanged(const QVariant &value, const QString &key);

    // Has no initializer, so the constructor must set it. The implicit destructor does not delete
    // it, so the domain has to outlive this object.
    UserDefaults *m_domain;
    QVariantMap m_configInfos;
    bool m_dirty = false;
    bool m_autoSaveWhenChanged = false;
    // Starts without a value, a state that differs from holding an empty list.
    std::optional<QStringList> m_favoriteFolders;
};

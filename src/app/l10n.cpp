/*
 * Keeps the interface texts in Spanish and English and hands them out by key. The constant rows
 * are turned into a hash once, on the first lookup, and text() then picks one of the two languages
 * from the entry it finds. t() is the short form that uses the current language, a single flag
 * shared by the whole program. Texts with a placeholder come back with it still inside, and the
 * caller fills it through withNumber() or withText(). Changing the language only sets the flag: a
 * text fetched earlier stays as it was until it is looked up again.
 */
#include "l10n.h"

#include "appconfig.h"

#include <atomic>

namespace {

// One text in both languages, as pointers to string literals, so the rows need no construction at
// startup and own nothing. Rows are filled by position: key, Spanish, English. Swapping the last
// two in a row would compile and show the wrong language.
struct Row
{
    // Must be unique, because a later row with the same key replaces the earlier one in the hash
    // without any warning. Plain ASCII, since it is read as Latin-1. The part before the dot only
    // groups related texts; the lookup compares the whole key, including its case.
    const char *key;
    // A placeholder, %d for a number or %@ for a text, has to appear in both languages: the caller
    // fills it without knowing which language it got, and a text without one would simply lose the
    // value.
    const char *es;
    const char *en;
};

// Every text of the interface. The Spanish texts use the River Plate voseo;
// the English ones are plain.
const Row Rows[] = {
    // login form
    {"login.title", "Ingresá a tu cuenta", "Sign in to your account"},
    {"login.user", "Usuario", "Username"},
    {"login.userPh", "Tu usuario", "Your username"},
    {"login.pass", "Contraseña", "Password"},
    {"login.passPh", "Tu contraseña", "Your password"},
    {"login.remember", "Recordar esta cuenta", "Remember this account"},
    {"login.enter", "Entrar", "Sign in"},
    {"login.loading", "Entrando…", "Signing in…"},
    {"login.errUser", "Ingresá tu usuario.", "Enter your username."},
    {"login.errPass", "Ingresá tu contraseña.", "Enter your password."},
    {"login.errBad", "Usuario o contraseña incorrectos. Revisalos e intentá de nuevo.",
     "Wrong username or password. Check them and try again."},
    {"login.errExpired", "Tu cuenta está vencida. Contactá a tu proveedor para renovarla.",
     "Your account has expired. Contact your provider to renew it."},
    {"login.errNet", "No pudimos conectarnos. Revisá tu internet e intentá de nuevo.",
     "We couldn't connect. Check your internet and try again."},
    {"login.errNoServers", "Todavía no hay servidores configurados. Intentá más tarde.",
     "No servers are set up yet. Try again later."},
    {"login.show", "Mostrar", "Show"},
    {"login.hide", "Ocultar", "Hide"},

    // saved-accounts screen
    {"acc.title", "¿Con qué cuenta querés entrar?", "Which account do you want to use?"},
    {"acc.add", "Agregar cuenta", "Add account"},
    {"acc.exp", "Vence", "Expires"},
    {"acc.back", "Volver", "Back"},
    {"acc.entering", "Entrando como", "Signing in as"},
    {"acc.edit", "Editar", "Edit"},
    {"acc.done", "Listo", "Done"},
    {"acc.tapRemove", "Tocá la cuenta que querés quitar", "Tap the account you want to remove"},
    {"acc.confirm", "¿Quitar esta cuenta de este dispositivo?", "Remove this account from this device?"},
    {"acc.confirmNote", "Solo se borra de este aparato; la suscripción no cambia.",
     "It is only removed from this device; the subscription does not change."},
    {"acc.remove", "Quitar", "Remove"},
    {"acc.expiredTag", "Vencida", "Expired"},
    {"acc.expired", "Venció", "Expired"},

    {"cancel", "Cancelar", "Cancel"},

    // home screen
    {"home.live", "TV en vivo", "Live TV"},
    {"home.movies", "Películas", "Movies"},
    {"home.series", "Series", "Series"},
    {"home.download", "Descargar", "Download"},
    {"home.downloading", "Descargando…", "Downloading…"},
    {"home.update", "Actualizar", "Update"},
    {"home.legendFirst", "Descargá el contenido de cada sección para empezar.",
     "Download each section's content to get started."},
    {"home.legendBusy", "Descargando", "Downloading"},
    {"home.legendDone", "Contenido actualizado", "Content updated"},
    {"home.promoEmpty", "No hay promociones por ahora", "No promotions right now"},
    {"home.exp", "Vence", "Expires"},
    {"home.switch", "Cambiar de cuenta", "Switch account"},
    {"home.addUser", "Agregar cuenta", "Add account"},
    {"home.logout", "Cerrar sesión", "Sign out"},
    {"home.settings", "Ajustes", "Settings"},
    {"home.language", "Idioma", "Language"},
    {"home.player", "Reproductor", "Player"},
    {"home.needDownload", "Descargalo primero", "Download it first"},
    {"home.package", "Plan", "Plan"},
    {"home.updated", "Actualizado", "Updated"},
    {"home.time", "Hora", "Time"},

    // player engines; the platform player here is the desktop's own media framework
    {"player.auto", "Automático", "Automatic"},
    {"player.apple", "Sistema", "System"},
    {"player.vlc", "VLC", "VLC"},

    // side menu
    {"menu.home", "Inicio", "Home"},
    {"menu.favs", "Favoritos", "Favorites"},
    {"menu.search", "Buscar", "Search"},
    {"menu.collapse", "Contraer menú", "Collapse menu"},
    {"menu.main", "Menú", "Menu"},

    // categories
    {"cats.title", "Categorías", "Categories"},
    {"cats.all.live", "Todos los canales", "All channels"},
    {"cats.all.movies", "Todas las películas", "All movies"},
    {"cats.all.series", "Todas las series", "All series"},
    {"cats.favs", "Favoritos", "Favorites"},
    {"cats.continue", "Seguir viendo", "Continue watching"},
    {"cats.expand", "Tocá para expandir", "Tap to expand"},

    // search
    {"search.live", "Buscar canales", "Search channels"},
    {"search.movies", "Buscar películas", "Search movies"},
    {"search.series", "Buscar series", "Search series"},
    {"search.results", "Resultados para", "Results for"},

    // empty states
    {"empty.favs", "Todavía no tenés favoritos.", "You have no favorites yet."},
    {"empty.search", "No encontramos resultados.", "No results found."},
    {"empty.continue", "No tenés nada para seguir viendo.", "Nothing to continue watching."},
    {"empty.category", "No hay contenido en esta categoría.", "There's nothing in this category."},

    // live list
    {"live.now", "Ahora", "Now"},
    {"live.next", "Después", "Next"},
    {"live.live", "EN VIVO", "LIVE"},
    {"live.pick", "Elegí un canal para verlo acá", "Pick a channel to watch it here"},

    {"intro.checking", "Verificando tu cuenta…", "Checking your account…"},

    // favourites
    {"fav.add", "Agregar a favoritos", "Add to favorites"},
    {"fav.remove", "Quitar de favoritos", "Remove from favorites"},
    {"fav.on", "En favoritos", "In favorites"},

    // movie and series pages
    {"vod.play", "Reproducir", "Play"},
    {"vod.continue", "Continuar", "Continue"},
    {"vod.restart", "Desde el principio", "Start over"},
    {"vod.leftAt", "Te quedaste en el", "You stopped at"},
    {"vod.back", "Volver", "Back"},
    {"vod.season", "Temporada", "Season"},
    {"vod.episodes", "Episodios", "Episodes"},
    {"vod.loading", "Cargando…", "Loading…"},
    {"vod.audio", "Audio", "Audio"},
    {"vod.subs", "Subtítulos", "Subtitles"},

    // player
    {"pl.audioSubs", "Audio y subtítulos", "Audio and subtitles"},
    {"pl.off", "Desactivados", "Off"},
    {"pl.size", "Tamaño", "Size"},
    {"pl.style", "Estilo", "Style"},
    {"pl.fit", "Ajustar", "Fit"},
    {"pl.fill", "Llenar", "Fill"},
    {"pl.stretch", "Estirar", "Stretch"},
    {"pl.more", "Más opciones", "More options"},
    {"pl.vol", "Volumen", "Volume"},
    {"pl.mute", "Silencio", "Mute"},
    {"pl.unmute", "Activar sonido", "Unmute"},
    {"pl.full", "Pantalla completa", "Full screen"},
    {"pl.fullOff", "Salir de pantalla completa", "Exit full screen"},
    {"pl.sleep", "Apagado automático", "Sleep timer"},
    {"pl.no", "No", "Off"},
    {"pl.next", "Siguiente", "Next"},
    {"pl.nextIn", "Siguiente episodio en", "Next episode in"},
    {"pl.watchNow", "Ver ahora", "Watch now"},
    {"pl.lost", "Se perdió la señal", "Signal lost"},
    {"pl.retry", "Reconectando… intento", "Reconnecting… attempt"},
    {"pl.of", "de", "of"},
    {"pl.failed", "No se pudo reconectar.", "Couldn't reconnect."},
    {"pl.tryAgain", "Reintentar", "Try again"},
    {"pl.exit", "Salir", "Exit"},
    {"pl.channels", "Canales", "Channels"},
    {"pl.restartLive", "Reiniciar el vivo", "Restart live"},
    {"pl.error", "No se pudo reproducir este contenido.", "This content couldn't be played."},
    {"pl.moreVLC", "¿Faltan idiomas o subtítulos? VLC puede mostrar más pistas.",
     "Missing languages or subtitles? VLC can show more tracks."},
    {"pl.sameSecond", "Sigue desde el mismo segundo.", "Playback goes on from the same second."},
    {"pl.toVLC", "Seguir en VLC", "Continue in VLC"},
    {"pl.sz0", "Chico", "Small"},
    {"pl.sz1", "Mediano", "Medium"},
    {"pl.sz2", "Grande", "Large"},
    {"pl.sz3", "Muy grande", "Extra large"},
    {"pl.st0", "Clásico", "Classic"},
    {"pl.st1", "Amarillo", "Yellow"},
    {"pl.st2", "Con fondo", "Boxed"},
    {"pl.st3", "Contorno", "Outline"},
    {"pl.channel", "Canal", "Channel"},
    {"pl.sample", "Así se van a ver los subtítulos", "This is how subtitles will look"},
    {"pl.movie", "Película", "Movie"},
    {"pl.episode", "Episodio", "Episode"},
    {"pl.recommended", "(recomendado)", "(recommended)"},

    // notices and messages
    {"msg.close", "Cerrar", "Close"},

    // a change that did not reach the disk
    {"save.failed", "No se pudo guardar el cambio. Revisa que quede espacio libre en el disco.",
     "The change could not be saved. Check that the disk has free space."},

    // a section's download that failed
    {"dl.failed", "No se pudo descargar. Intentá de nuevo.", "Couldn't download. Try again."},
    {"msg.title", "Mensajes", "Messages"},
    {"msg.clearAll", "Borrar todo", "Clear all"},
    {"msg.next", "Siguiente", "Next"},
    {"msg.ok", "Entendido", "Got it"},
    {"msg.notices", "Avisos", "Notices"},
    {"msg.for", "Aviso para", "Notice for"},
    {"msg.from", "Mensaje de Lumora", "Message from Lumora"},
    {"msg.important", "Aviso importante", "Important notice"},
    {"msg.empty", "No tenés mensajes.", "You have no messages."},
    {"msg.new", "Nuevo", "New"},
    {"msg.delete", "Borrar mensaje", "Delete message"},

    // sorting
    {"sort.title", "Ordenar", "Sort"},
    {"sort.number", "Por número", "By number"},
    {"sort.original", "Orden original", "Original order"},
    {"sort.az", "De la A a la Z", "A to Z"},
    {"sort.za", "De la Z a la A", "Z to A"},
    {"sort.recent", "Más recientes", "Most recent"},
    {"sort.rating", "Mejor puntuadas", "Top rated"},

    // ages
    {"ago.now", "recién", "just now"},
    {"ago.min", "hace %d min", "%d min ago"},
    {"ago.h", "hace %d h", "%d h ago"},
    {"ago.day1", "hace 1 día", "1 day ago"},
    {"ago.days", "hace %d días", "%d days ago"},

    // automatic update
    {"upd.title", "Actualización automática", "Automatic update"},
    {"upd.day", "Cada día", "Every day"},
    {"upd.week", "Cada semana", "Every week"},
    {"upd.manual", "Manual", "Manual"},

    // account dialogs and banners
    {"acct.info", "Información de la cuenta", "Account information"},
    {"acct.user", "Usuario", "Username"},
    {"acct.plan", "Plan", "Plan"},
    {"acct.status", "Estado", "Status"},
    {"acct.active", "Activa", "Active"},
    {"acct.expiredSt", "Vencida", "Expired"},
    {"acct.exp", "Vence", "Expires"},
    {"acct.left", "Te quedan", "Time left"},
    {"acct.days", "%d días", "%d days"},
    {"acct.day1", "1 día", "1 day"},
    {"acct.today", "Vence hoy", "Expires today"},
    {"acct.version", "Versión", "Version"},
    {"acct.renew", "Renovar por WhatsApp", "Renew on WhatsApp"},
    {"acct.close", "Cerrar", "Close"},
    {"acct.goneTitle", "Tu cuenta venció", "Your account expired"},
    {"acct.goneMsg", "Para renovarla, escribinos por WhatsApp:", "To renew it, message us on WhatsApp:"},
    {"acct.web", "o renová en", "or renew at"}, // followed by the operator's web address
    {"acct.dismiss", "Ahora no", "Not now"},
    {"acct.openWa", "Abrir WhatsApp", "Open WhatsApp"},
    {"acct.scan", "Escaneá con tu celular", "Scan with your phone"},
    {"acct.qrMsg", "Escaneá el código con tu celular para escribirnos por WhatsApp.",
     "Scan the code with your phone to message us on WhatsApp."},
    {"acct.soonT", "Tu cuenta vence en %@", "Your account expires in %@"},
    {"acct.soonTodayT", "Tu cuenta vence hoy", "Your account expires today"},
    {"acct.soonMsgAt", "Renová por WhatsApp antes del %@ para no quedarte sin señal.",
     "Renew on WhatsApp before %@ so you don't lose service."},
    {"acct.renewShort", "Renovar", "Renew"},
    {"acct.waMsg", "Hola, quiero reactivar mi cuenta de Lumora. Usuario: %@",
     "Hi, I want to reactivate my Lumora account. Username: %@"},
    {"acct.newMsg", "Hola, quiero una cuenta de Lumora", "Hi, I'd like a Lumora account"},
    {"acct.noAccount", "¿No tenés cuenta?", "Don't have an account?"},
    {"acct.ask", "Pedila por WhatsApp", "Ask for one on WhatsApp"},

    // connection test
    {"sp.title", "Prueba de conexión", "Connection test"},
    {"sp.back", "Esc para volver", "Esc to go back"},
    {"sp.server", "Servidor", "Server"},
    {"sp.auto", "Automático", "Automatic"},
    {"sp.preparing", "Preparando la prueba…", "Preparing the test…"},
    {"sp.measuring", "Midiendo tu conexión…", "Measuring your connection…"},
    {"sp.wait", "Esto tarda unos segundos.", "This takes a few seconds."},
    {"sp.errTitle", "No se pudo terminar la prueba", "The test couldn't finish"},
    {"sp.errMsg", "Revisá que el aparato tenga internet y probá de nuevo.",
     "Check that the device is online and try again."},
    {"sp.errRoot",
     "La prueba no puede abrirse mientras el programa corre como administrador (root). Abrilo con tu usuario, "
     "o inicialo con QTWEBENGINE_DISABLE_SANDBOX=1.",
     "The test can't open while the app runs as the administrator (root). Run it as your own user, or start "
     "it with QTWEBENGINE_DISABLE_SANDBOX=1."},
    {"sp.again", "Probar de nuevo", "Test again"},
    {"sp.done", "Listo", "Done"},
    {"sp.v.ok", "Excelente para ver TV", "Great for watching TV"},
    {"sp.v.warn", "Aceptable para ver TV", "Fair for watching TV"},
    {"sp.v.bad", "Insuficiente para ver TV", "Not enough for watching TV"},
    {"sp.m.ok", "Tu conexión es rápida y estable: vas a poder ver TV sin cortes.",
     "Your connection is fast and stable: you can watch TV without interruptions."},
    {"sp.m.jit",
     "La conexión es inestable (fluctuación alta): la imagen se puede congelar o cortar por momentos.",
     "Your connection is unstable (high jitter): the picture may freeze or cut out at times."},
    {"sp.m.ping",
     "Tu conexión tarda mucho en responder (ping alto): los canales pueden demorar en abrir o cortarse.",
     "Your connection is slow to respond (high ping): channels may take long to open or cut out."},
    {"sp.m.down", "Tu velocidad es baja: la imagen se puede detener o cortar.",
     "Your speed is low: the picture may stop or cut out."},
    {"sp.m.warn", "Vas a poder ver TV, pero si otros aparatos usan internet a la vez puede haber cortes.",
     "You can watch TV, but if other devices use the internet at the same time it may cut out."},
    {"sp.down", "Descarga", "Download"},
    {"sp.ping", "Ping", "Ping"},
    {"sp.jit", "Fluctuación", "Jitter"},
    {"sp.lv.ok", "Bien", "Good"},
    {"sp.lv.warn", "Regular", "Fair"},
    {"sp.lv.bad", "Mal", "Poor"},
    // Quotes the first word of sp.v.ok; the two change together.
    {"sp.tip.ok", "Si ves \"Excelente\", tu internet está listo para ver TV.",
     "If you see \"Great\", your internet is ready for TV."},
    {"sp.tip.warn", "Para mejorar, conectá el aparato por cable o acercalo al router.",
     "To improve it, connect the device by cable or move it closer to the router."},
    {"sp.tip.jit", "Conectá el aparato por cable y evitá descargas mientras mirás.",
     "Connect the device by cable and avoid downloads while watching."},
    {"sp.tip.bad", "Probá reiniciar el router o consultá a tu proveedor de internet.",
     "Try restarting the router or ask your internet provider."},
};

// Makes the lookup table from the rows and completes the one text that depends on the build's
// settings. strings() calls it a single time, so the web address is read once and stays fixed for
// the run.
QHash<QString, L10n::Texts> build()
{
    QHash<QString, L10n::Texts> table;
    // Makes room for every row at once, so the hash need not grow and rehash while it is being
    // filled.
    table.reserve(int(std::size(Rows)));
    // Keys are ASCII, but the texts hold accents and signs such as "ñ", "¿" and "…", which take
    // several bytes each in UTF-8. Reading them as Latin-1 would turn each of those bytes into a
    // character of its own, so the two conversions must not be exchanged. The literals themselves
    // must also reach the program as UTF-8.
    for (const Row &r : Rows)
        table.insert(QString::fromLatin1(r.key), {QString::fromUtf8(r.es), QString::fromUtf8(r.en)});
    // The operator's site, shown after "or renew at".
    const QString web = AppConfig::fromBuild().webAddress;
    // Without an address the text stays as the row has it, ending in "or renew at"; a space added
    // here would be left hanging at its end.
    if (!web.isEmpty()) {
        // operator[] would add an empty entry if the key were absent, so the "acct.web" row must
        // exist and keep this name; otherwise the text would be just a space and the address. The
        // reference points into the hash and holds only as long as nothing is inserted, so this
        // has to come after the loop that fills the table.
        L10n::Texts &w = table[QStringLiteral("acct.web")];
        // The row has no trailing space, so one is added here between the words and the address.
        // Both languages get the same address, which keeps a later switch of language from losing
        // it.
        w.es += QLatin1Char(' ') + web;
        w.en += QLatin1Char(' ') + web;
    }
    return table;
}

// The current language: false, the starting value, means Spanish. It is atomic so that one thread
// may read it while another sets it without a data race.
std::atomic<bool> s_english{false};

} // namespace

namespace L10n {

// Gives the whole table with both languages in each entry, so it needs no rebuilding when the
// language changes.
const QHash<QString, Texts> &strings()
{
    // The first call builds the table, and C++ makes any other thread that arrives meanwhile wait
    // until it is finished. Later calls only return it. The reference stays valid until static
    // objects are destroyed at exit, so it must not be used by destructors that run after that.
    static const QHash<QString, Texts> table = build();
    return table;
}

// Looks a key up in the language asked for, whatever the current one is. text("ago.now", true)
// gives "just now" and the same key with false gives "recién". Callers that already carry a
// language flag, such as agoText(), use this form so that one result can't mix two languages.
QString text(const QString &key, bool english)
{
    const auto &table = strings();
    // constFind() leaves the table untouched on a miss, unlike operator[], which on a writable
    // hash would add an empty entry for every mistyped key.
    const auto it = table.constFind(key);
    // An unknown key is returned as it is, so a mistyped "login.titel" shows up on the screen
    // under that name instead of leaving a blank. A caller can't tell this from a real text by
    // looking for an empty result.
    if (it == table.cend())
        return key;
    return english ? it->en : it->es;
}

// Tells which language applies at this moment. Code that needs several texts to agree should read
// it once and pass the value on, since another thread could change it between two calls.
bool english()
{
    // Relaxed order is enough because the flag stands alone: no other data is published through
    // it, and the table already holds both languages whichever way it is set.
    return s_english.load(std::memory_order_relaxed);
}

// Switches the language for lookups made from now on. It emits no signal and touches no text
// already handed out, so whoever calls it has to see to it that the screens fetch their texts
// again.
void setEnglish(bool english)
{
    s_english.store(english, std::memory_order_relaxed);
}

// Puts a number in place of every "%d". The text is taken by value, so the change is made on this
// function's own copy and the table keeps its placeholder for the next call. With "%d h ago" and
// 23 the result is "23 h ago"; a text without the placeholder comes back unchanged.
QString withNumber(QString text, qint64 n)
{
    // QString::number() writes plain digits without group separators in either language, so 1440
    // stays "1440". It does not choose between singular and plural, which is why one day has keys
    // of its own, "ago.day1" and "acct.day1".
    return text.replace(QStringLiteral("%d"), QString::number(n));
}

// Puts a text, such as a username or a date, in place of every "%@". "Username: %@" with "ana"
// gives "Username: ana". The value goes in exactly as given, with no escaping for links or markup.
QString withText(QString text, const QString &value)
{
    // The inserted value is not searched again, so a "%@" inside it stays as it is. A "%d" inside
    // it would still be replaced by a later withNumber(), so a text that needs both should get its
    // number first.
    return text.replace(QStringLiteral("%@"), value);
}

} // namespace L10n

// The usual way to get a text: it reads the language flag anew on each call, so its result follows
// the latest setEnglish(). It sits outside the namespace to keep calls short, and like text() it
// returns an unknown key unchanged.
QString t(const QString &key)
{
    return L10n::text(key, L10n::english());
}

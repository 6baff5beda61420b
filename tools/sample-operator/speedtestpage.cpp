/*
 * Serves a small web page that imitates a speed test, measuring nothing: its figures come from the
 * mode set on the object. Each request for the root path builds the page afresh by filling named
 * marks in a fixed template with the current mode. From then on the page's own script does the
 * work in the browser, from picking a server to showing the results. A mode set later therefore
 * shows only after the page is loaded again.
 */
#include "speedtestpage.h"

SpeedTestPage::SpeedTestPage(QObject *parent) : QObject(parent)
{
    // The handler captures the object, not a copy of the mode, so one registration here serves
    // whatever mode is set at the time of a request.
    m_server.route(QStringLiteral("/"), [this](const HttpRequest &req) {
        // Only the exact path "/" gets the test page. A request for "/other", the target of two
        // links in the template, gets the short page if it reaches this handler.
        if (req.path != QLatin1String("/")) {
            // Other paths: a plain page, so that leaving the root can be seen.
            return HttpResponse{200, "text/html; charset=utf-8",
                                "<!doctype html><html><body><p id='elsewhere'>Another page</p></body></html>"};
        }
        return HttpResponse{200, "text/html; charset=utf-8", html()};
    });
}

// Works on a fresh copy of the template at every call and leaves the object unchanged, so repeated
// calls under one mode give the same bytes.
QByteArray SpeedTestPage::html() const
{
    const Mode &m = m_mode;
    // Gives the JavaScript literals true and false, which go into the script without quotes. In
    // quotes, "false" would be a non-empty string and count as true.
    auto flag = [](bool b) { return b ? QByteArrayLiteral("true") : QByteArrayLiteral("false"); };
    // The picker clears its list at each input and fills it 400 ms later with the names that
    // contain the typed text, ignoring case; an empty search lists nothing. Typing "monte" finds
    // "Net Oeste - Montevideo" and, if preferredListed is set, "Red Austral - Montevideo".
    // Clicking a name makes it current and closes the picker.
    QByteArray page = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Speed test</title>
<style>
 body { font-family: sans-serif; margin: 0; background: #f4f5f9; color: #1d2130; }
 header { padding: 18px 24px; background: #1d2130; color: white; font-weight: bold; }
 main { padding: 24px; }
 .host-list__link { color: #2754d8; cursor: pointer; text-decoration: underline; }
 .modal { position: fixed; inset: 60px 40px auto 40px; background: white; border: 1px solid #ccd;
          padding: 16px; box-shadow: 0 8px 30px rgba(0,0,0,.2); }
 .host-listview__list-item__button { display: block; margin: 6px 0; padding: 8px; width: 100%; text-align: left; }
 .button__wrapper button { margin-top: 28px; width: 140px; height: 140px; border-radius: 70px; border: 4px solid #2bd4a8;
          background: white; font-size: 32px; font-weight: bold; cursor: pointer; }
 .tiles { display: flex; gap: 14px; margin-top: 24px; flex-wrap: wrap; }
 .tiles div { background: white; padding: 14px 18px; border-radius: 8px; min-width: 120px; }
 .tiles b { display: block; font-size: 26px; }
</style></head>
<body><header>Sample speed test</header><main>
<p>Server: <span id="current"></span></p>
<div id="start"></div>
<div id="results"></div>
<p><a id="toFile" href="file:///etc/hostname">file link</a> · <a id="toData" href="data:text/html,hello">data link</a>
 · <a id="toOther" href="/other">other page</a> · <a id="toWindow" href="/other" target="_blank">new window</a></p>
</main>
<script>
var MODE = { preferredCurrent: @CURRENT@, preferredListed: @LISTED@, serverLink: @LINK@, startButton: @START@,
             nullFigures: @NULLS@, measureMs: @MEASURE@, ping: @PING@, jitter: @JITTER@, download: @DOWN@, upload: @UP@ };
// The program's channel is out of this page's reach: its scripts run in another world.
window.channelReachable = !!(window.qt && window.qt.webChannelTransport);
var servers = ["Fibra Sur - Buenos Aires", "Cable Andino - Santiago", "Net Oeste - Montevideo"];
if (MODE.preferredListed) servers.push("Red Austral - Montevideo");
function setCurrent(name) {
  var cur = document.getElementById("current");
  cur.innerHTML = "";
  if (!MODE.serverLink) { cur.textContent = name; return; }
  var a = document.createElement("a");
  a.className = "host-list__link";
  a.textContent = name;
  a.onclick = openPicker;
  cur.appendChild(a);
}
function openPicker() {
  if (document.querySelector(".modal")) return;
  var modal = document.createElement("div");
  modal.className = "modal";
  modal.innerHTML = '<input id="hostSearchBox" placeholder="Search"> <button class="modal-close">x</button><div id="list"></div>';
  document.body.appendChild(modal);
  modal.querySelector(".modal-close").onclick = function () { modal.remove(); };
  var box = document.getElementById("hostSearchBox");
  box.addEventListener("input", function () {
    var list = document.getElementById("list");
    list.innerHTML = "";
    var q = box.value.toLowerCase();
    // The page answers a search a little later, as a real one would.
    setTimeout(function () {
      servers.filter(function (s) { return q && s.toLowerCase().indexOf(q) >= 0; }).forEach(function (s) {
        var b = document.createElement("button");
        b.className = "host-listview__list-item__button";
        b.textContent = s;
        b.onclick = function () { setCurrent(s); modal.remove(); };
        list.appendChild(b);
      });
    }, 400);
  });
}
function tile(name, label, value, unit) {
  var d = document.createElement("div");
  d.className = "result-tile-" + name;
  d.setAttribute("aria-label", label + " " + value + " " + unit);
  d.innerHTML = label + "<b>" + value + " " + unit + "</b>";
  return d;
}
function finish() {
  var r = document.getElementById("results");
  r.className = "results-container-stage-finished tiles";
  if (!MODE.nullFigures) {
    r.appendChild(tile("ping", "Ping", MODE.ping, "ms"));
    r.appendChild(tile("jitter", "Jitter", MODE.jitter, "ms"));
  }
  r.appendChild(tile("download", "Download", MODE.download, "Mbps"));
  r.appendChild(tile("upload", "Upload", MODE.upload, "Mbps"));
}
setCurrent(MODE.preferredCurrent ? "Red Austral - Montevideo" : "Fibra Sur - Buenos Aires");
if (MODE.startButton) {
  var w = document.createElement("div");
  w.className = "button__wrapper";
  var go = document.createElement("button");
  go.setAttribute("aria-label", "GO: start the test");
  go.textContent = "GO";
  go.onclick = function () { go.disabled = true; go.textContent = "..."; setTimeout(finish, MODE.measureMs); };
  w.appendChild(go);
  document.getElementById("start").appendChild(w);
}
</script></body></html>
)HTML";
    // Each mark must be spelled exactly as in the template. One left unreplaced is a syntax error
    // that keeps the whole script from running, so a new mode field needs both its mark and its
    // replace call.
    page.replace("@CURRENT@", flag(m.preferredCurrent));
    page.replace("@LISTED@", flag(m.preferredListed));
    // Without the link the server name is plain text, and nothing else on the page opens the
    // picker.
    page.replace("@LINK@", flag(m.serverLink));
    // Without the button nothing calls finish(), so the results stay empty.
    page.replace("@START@", flag(m.startButton));
    page.replace("@NULLS@", flag(m.nullFigures));
    // Used as a setTimeout delay: 1500 shows the tiles a second and a half after the press. The
    // button disables itself when pressed, so the tiles are added once per page load.
    page.replace("@MEASURE@", QByteArray::number(m.measureMs));
    // number() keeps up to six significant digits and uses a decimal point in every locale, as
    // JavaScript needs: 12 becomes "12" and 93.4 becomes "93.4". The tile then reads "93.4 Mbps",
    // with "Download 93.4 Mbps" as its label.
    page.replace("@PING@", QByteArray::number(m.ping));
    page.replace("@JITTER@", QByteArray::number(m.jitter));
    page.replace("@DOWN@", QByteArray::number(m.download));
    page.replace("@UP@", QByteArray::number(m.upload));
    return page;
}

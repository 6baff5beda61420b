// Drives the hosted speed-test page: picks the preferred test server, presses
// start, waits for the figures and reports them to the program under "lumora".
// Runs once per document of the main frame, in the application's own script
// world, after qwebchannel.js.
(function () {
    if (window.__lumora || location.pathname !== "/")
        return;
    window.__lumora = 1;

    var FIRM = /red\s*austral/i;
    var CITY = "Montevideo";
    var TAG = "redaustral-mvd";

    // Messages wait here until the channel is up.
    var handler = null;
    var queue = [];
    try {
        new QWebChannel(qt.webChannelTransport, function (channel) {
            handler = channel.objects.lumora;
            var pending = queue;
            queue = [];
            for (var i = 0; i < pending.length; ++i) {
                try { handler.post(pending[i]); } catch (e) {}
            }
        });
    } catch (e) {}

    function post(key, value) {
        try {
            var body = [key, String(value)];
            if (handler)
                handler.post(body);
            else
                queue.push(body);
        } catch (e) {}
    }

    function wait(test, limit, done) {
        var began = Date.now();
        var finished = false;
        function tick() {
            if (finished)
                return;
            var value = null;
            try { value = test(); } catch (e) { value = null; }
            if (value) {
                finished = true;
                done(value);
                return;
            }
            if (Date.now() - began > limit) {
                finished = true;
                done(null);
                return;
            }
            setTimeout(tick, 300);
        }
        tick();
    }

    function setInput(field, text) {
        var setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
        setter.call(field, text);
        field.dispatchEvent(new Event("input", { bubbles: true }));
        field.dispatchEvent(new Event("change", { bubbles: true }));
    }

    function num(name) {
        var el = document.getElementsByClassName("result-tile-" + name)[0];
        if (!el)
            return null;
        var m = (el.getAttribute("aria-label") || "").match(/\d+(\.\d+)?/);
        return m ? parseFloat(m[0]) : null;
    }

    function first(selector, accept) {
        var all = document.querySelectorAll(selector);
        for (var i = 0; i < all.length; ++i)
            if (!accept || accept(all[i]))
                return all[i];
        return null;
    }

    function watch() {
        wait(function () {
            return document.getElementsByClassName("results-container-stage-finished")[0]
                && num("download") !== null && num("upload") !== null;
        }, 180000, function (ok) {
            if (!ok) {
                post("error", "timeout");
                return;
            }
            post("result", JSON.stringify({
                ping: num("ping"), jitter: num("jitter"), download: num("download"), upload: num("upload")
            }));
        });
    }

    function go() {
        post("state", "testing");
        wait(function () {
            return first(".button__wrapper button") || first("button", function (b) {
                return (b.getAttribute("aria-label") || "").indexOf("GO") === 0;
            });
        }, 15000, function (button) {
            if (!button) {
                post("error", "nogo");
                return;
            }
            button.click();
            watch();
        });
    }

    function dismissPicker() {
        var close = first("[class*=modal] button[class*=close]")
            || first("[class*=modal] [aria-label*=lose]");
        if (close)
            close.click();
    }

    post("state", "server");
    wait(function () { return document.getElementsByClassName("host-list__link")[0]; }, 25000, function (link) {
        if (!link) {
            go();
            return;
        }
        if (FIRM.test(link.textContent || "")) {
            post("server", TAG);
            go();
            return;
        }
        link.click();
        wait(function () { return document.getElementById("hostSearchBox"); }, 6000, function (field) {
            if (!field) {
                go();
                return;
            }
            setInput(field, CITY.toLowerCase());
            wait(function () {
                return first(".host-listview__list-item__button", function (b) {
                    var text = b.textContent || "";
                    return FIRM.test(text) && text.toLowerCase().indexOf(CITY.toLowerCase()) >= 0;
                });
            }, 12000, function (item) {
                if (item) {
                    item.click();
                    post("server", TAG);
                } else {
                    dismissPicker();
                    post("server", "auto");
                }
                setTimeout(go, 800);
            });
        });
    });
})();

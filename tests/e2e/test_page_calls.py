"""Page calls that a misbehaving page of the site can make, in the real shell: arguments nested
far too deep, texts with lone UTF-16 surrogates or NUL bytes, and a page that replaces the
built-ins the bridge uses to read its key. Each ends in a clear answer, and the shell goes on."""

import json
import re
import unittest

from harness import ShellTest

KEY_LIKE = re.compile(r"[0-9a-fA-F]{64}")
DEEP = "the arguments are nested deeper than 512 levels"


class PageCalls(ShellTest):
    SITE_PORT = 5240
    BINARY = "kestrin-e2e-page-calls"

    def setUp(self):
        super().setUp()
        self.shell = self.start_shell()
        self.site.wait_loaded("main")
        self.site.wait_loaded("quick")

    def value(self, page, source):
        result = self.site.run_in(page, source)
        self.assertTrue(result["ok"], result)
        return result["value"]

    def outcome(self, page, command, args_js="{}"):
        """What the page's call ends in: ["answered", value] or ["rejected", message]."""
        return self.value(page, f"""
            try {{ return ["answered", await invoke({json.dumps(command)}, {args_js})]; }}
            catch (e) {{ return ["rejected", e.message]; }}""")

    def assert_shell_answers(self):
        self.assertTrue(self.shell.running())
        self.assertEqual(self.outcome("main", "plugin:app|name"), ["answered", "Kestrin"])
        self.assertEqual(self.outcome("quick", "hide_quick"), ["answered", None])

    def test_arguments_nested_too_deep_are_refused(self):
        nest = "(() => { let v = %s; for (let i = 0; i < %d; i++) v = %s; return v; })()"
        refused = ["rejected", f"invalid args for command plugin:app|name: {DEEP}"]
        cases = [
            # args, what the call ends in. (The page's serializer itself gives up far below
            # 100,000 levels.)
            ("{ deep: %s }" % (nest % ("[]", 5000, "[v]")), refused),
            ("{ deep: %s }" % (nest % ("{}", 5000, "{ v }")), refused),
            ("{ deep: %s }" % (nest % ("[]", 511, "[v]")), refused),
            ("{ deep: %s }" % (nest % ("[]", 510, "[v]")), ["answered", "Kestrin"]),  # 512 levels with args
        ]
        for args_js, expected in cases:
            with self.subTest(args=args_js[:60]):
                self.assertEqual(self.outcome("main", "plugin:app|name", args_js), expected)
        # From the quick panel too, where the command is refused: the refusal comes first.
        self.assertEqual(self.outcome("quick", "plugin:app|name", cases[0][0]),
                         ["rejected", "Command plugin:app|name not allowed by ACL"])
        self.assertEqual(self.outcome("quick", "hide_quick", cases[0][0]),
                         ["rejected", f"invalid args for command hide_quick: {DEEP}"])
        # A page's own serializer that makes 100,000 levels of any arguments is never used.
        self.assertEqual(self.value("main", """
            const own = JSON.stringify;
            JSON.stringify = () => "[".repeat(100000) + "]".repeat(100000);
            try { return await invoke("plugin:app|name", { a: 1 }); } finally { JSON.stringify = own; }"""),
            "Kestrin")
        self.assert_shell_answers()

    def test_lone_surrogates_are_carried_as_replacement_characters(self):
        self.value("main", "await listen('calls:text')")
        texts = ["broken \ud83d emoji", "\ude00 low first", "a pair \ud83d\ude00 stays", "\ud800"]
        for n, text in enumerate(texts):
            with self.subTest(text=ascii(text)):
                args = {"target": {"kind": "WebviewWindow", "label": "main"}, "event": "calls:text",
                        "payload": {"n": n, "text": text, text: "as a key"}}
                self.assertEqual(self.outcome("main", "plugin:event|emit_to", json.dumps(args)), ["answered", None])
        events = self.value("main", "return events.map((e) => e.payload)")
        expected = []
        for n, text in enumerate(texts):
            repaired = re.sub(r"[\ud800-\udfff]", "\ufffd", text.encode("utf-16", "surrogatepass")
                              .decode("utf-16", "replace"))
            expected.append({"n": n, "text": repaired, repaired: "as a key"})
        self.assertEqual(events, expected)

        # A lone surrogate in the command's name: the refusal names the command as it was read.
        cases = [
            ("main", "plugin:window|title\ud800", "Command plugin:window|title\ufffd not allowed by ACL"),
            ("quick", "plugin:app|\udc00name", "Command plugin:app|\ufffdname not allowed by ACL"),
            ("main", "show_main\ud83d", "Command show_main\ufffd not found"),
        ]
        for page, command, error in cases:
            with self.subTest(page=page, command=ascii(command)):
                self.assertEqual(self.outcome(page, command), ["rejected", error])
        self.assert_shell_answers()
        self.assertEqual([line for line in self.shell.stderr() if "bridge key" in line], [])

    def test_event_texts_that_would_end_or_change_a_script_arrive_as_sent(self):
        self.value("main", "await listen('calls:script-like')")
        texts = ["</script><script>window.ran = 1</script>", "\u2028 line and paragraph \u2029 separators",
                 '"]); window.ran = 2; //', "'); window.ran = 3; //", '\\"]); window.ran = 4; //',
                 "nul \0 byte", "${window.ran = 5}", "<!-- window.ran = 6 -->"]
        for n, text in enumerate(texts):
            args = {"target": {"kind": "WebviewWindow", "label": "main"}, "event": "calls:script-like",
                    "payload": {"n": n, "text": text}}
            self.assertEqual(self.outcome("main", "plugin:event|emit_to", json.dumps(args)), ["answered", None])
        # Each call's answer comes after the event it caused: the events are there already.
        seen = self.value("main", """return { ran: window.ran ?? null,
            texts: events.filter((e) => e.event === "calls:script-like").map((e) => e.payload.text) };""")
        self.assertEqual(seen, {"ran": None, "texts": texts})
        self.assert_shell_answers()

    def test_refusals_carry_the_whole_name_and_address(self):
        cases = [
            ("quick", "plugin:window|ti\0tle", {}, "Command plugin:window|ti\0tle not allowed by ACL"),
            ("main", "plugin:window|hide\0", {}, "Command plugin:window|hide\0 not allowed by ACL"),
            ("main", "\0plugin:window|title", {}, "Command \0plugin:window|title not found"),
            ("main", "show_main\0 and more", {}, "Command show_main\0 and more not found"),
            ("main", "plugin:opener|open_url", {"url": "mailto:a@b.c\0https://checkout.stripe.com/c/pay"},
             "Not allowed to open url mailto:a@b.c\0https://checkout.stripe.com/c/pay"),
            ("main", "plugin:opener|open_url", {"url": "https://www.linkedin.com/company/\0x", "with": "fire\0fox"},
             "Not allowed to open url https://www.linkedin.com/company/\0x with fire\0fox"),
        ]
        for page, command, args, error in cases:
            with self.subTest(page=page, command=ascii(command), args=ascii(args)):
                self.assertEqual(self.outcome(page, command, json.dumps(args)), ["rejected", error])
        self.assertEqual(self.opened(self.shell), [])
        self.assert_shell_answers()

    def test_a_command_that_throws_is_answered_with_its_error(self):
        # The test build's opener throws for this address, as a command that breaks would.
        address = "https://doi.org/10.1000/kestrin-test-throw"
        self.assertEqual(self.outcome("main", "plugin:opener|open_url", json.dumps({"url": address})),
                         ["rejected", "Command plugin:opener|open_url failed: the opener broke"])
        self.assert_shell_answers()

    def test_a_page_that_replaces_built_ins_never_sees_the_key(self):
        # Every built-in the bridge could use, replaced by a spy that keeps what it is given
        # (and what it is called on) as text; after the calls they are put back.
        seen = self.value("main", r"""
            const seen = [];
            const apply = Reflect.apply, stringify = JSON.stringify, toText = String;
            let busy = false;
            function keep(what, self, args) {
              if (busy) return;
              busy = true;
              try { seen.push(what + " " + apply(stringify, JSON, [[self, ...args], (k, v) =>
                       typeof v === "function" ? "function " + v.name : v])); }
              catch (e) { seen.push(what + " (not serializable)"); }
              finally { busy = false; }
            }
            const spies = [
              [JSON, "stringify"], [JSON, "parse"], [Function.prototype, "bind"], [Function.prototype, "call"],
              [Function.prototype, "apply"], [Promise.prototype, "then"], [Promise, "reject"], [Promise, "resolve"],
              [Reflect, "apply"], [Map.prototype, "get"], [Map.prototype, "set"], [Map.prototype, "delete"],
              [Object, "freeze"], [Object, "defineProperty"], [Object, "keys"], [Array.prototype, Symbol.iterator],
              [window, "String"], [window, "Error"], [window, "setTimeout"],
            ];
            // Whatever reads a "key" or turns an object into JSON through the prototype.
            Object.defineProperty(Object.prototype, "key", { configurable: true,
              get() { keep("get key", this, []); }, set(v) { keep("set key", this, [v]); } });
            Object.defineProperty(Object.prototype, "toJSON", { configurable: true, writable: true,
              value: function () { keep("toJSON", this, []); return this; } });
            const originals = spies.map(([owner, name]) => owner[name]);
            spies.forEach(([owner, name], i) => {
              const original = originals[i];
              owner[name] = function (...args) { keep(toText(name), this, args); return apply(original, this, args); };
            });
            let answers;
            try {
              answers = [await invoke("plugin:app|name", { nested: { a: [1, 2] } }),
                         await invoke("plugin:window|title")];
              try { await invoke("plugin:window|hide"); } catch (e) { answers.push(e.message); }
            } finally {
              delete Object.prototype.toJSON;
              delete Object.prototype.key;
              spies.forEach(([owner, name], i) => { owner[name] = originals[i]; });
            }
            return { answers, seen };""")
        self.assertEqual(seen["answers"], ["Kestrin", "Kestrin", "Command plugin:window|hide not allowed by ACL"])
        self.assertTrue(seen["seen"], "the spies saw nothing at all: they were not in the way")
        for entry in seen["seen"]:
            self.assertIsNone(KEY_LIKE.search(entry), entry)
            self.assertNotIn('"key"', entry)


if __name__ == "__main__":
    unittest.main()

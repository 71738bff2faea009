// Starts a navigation of a window (the page itself or one of its frames) in one of the ways a
// page can; the test then asks the page where each window ended up.
(function () {
  "use strict";
  window.navigateBy = (win, kind, address) => {
    const doc = win.document;
    switch (kind) {
      case "link": {
        const link = doc.createElement("a");
        link.href = address;
        link.textContent = "link";
        doc.body.append(link);
        link.click();
        break;
      }
      case "location":
        win.location.href = address;
        break;
      case "form": {
        const form = doc.createElement("form");
        form.method = "post";
        form.action = address;
        const field = doc.createElement("input");
        field.name = "q";
        field.value = "1";
        form.append(field);
        doc.body.append(form);
        form.submit();
        break;
      }
      case "refresh": {
        const meta = doc.createElement("meta");
        meta.httpEquiv = "refresh";
        meta.content = "0; url=" + address;
        doc.head.append(meta);
        break;
      }
      case "redirect":
        // The site answers /boundary/away with a 302 to the address.
        win.location.href = "/boundary/away?to=" + encodeURIComponent(address);
        break;
      default:
        throw new Error("unknown kind " + kind);
    }
  };

  // Which document a window shows: its address and a mark that a new document would not carry.
  window.markDocument = (win) => {
    win.__mark = win.__mark || Math.random().toString(36).slice(2);
    return win.__mark;
  };
  window.documentOf = (win) => ({ href: win.location.href, mark: win.__mark || null });
})();

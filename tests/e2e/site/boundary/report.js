// Builds a small PDF report in the page and downloads it as a blob, the way the site hands out
// its reports. Answers the blob's address and the exact text written into it.
export function saveReport(name, marker) {
  const text =
    "%PDF-1.4\n% " + marker + "\n" +
    "1 0 obj <</Type /Catalog /Pages 2 0 R>> endobj\n" +
    "2 0 obj <</Type /Pages /Kids [] /Count 0>> endobj\n" +
    "trailer <</Root 1 0 R>>\n%%EOF\n";
  const address = URL.createObjectURL(new Blob([text], { type: "application/pdf" }));
  const link = document.createElement("a");
  link.href = address;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  return { address, text };
}

// A download attribute on a link to any address, clicked.
export function downloadLink(address, name) {
  const link = document.createElement("a");
  link.href = address;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  return address;
}

// Navigates this page to an address that the shell does not show (it becomes a download or is
// refused) and comes back once that navigation is over: WebKit stops the page's loads when the
// navigation starts (the held request fails) and lets new ones through once it has ended.
export async function navigateAndSettle(address) {
  const held = fetch("/boundary/hold").then(() => "answered", () => "stopped");
  location.href = address;
  const start = await held;
  for (;;) {
    try {
      await fetch("/boundary/ping");
      return start;
    } catch (e) {
      await new Promise((r) => setTimeout(r, 50));
    }
  }
}

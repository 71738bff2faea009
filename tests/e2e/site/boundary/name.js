// Each load of a page gets its own name (the page's own name and the load number the test put in
// the address), so scripts queued for one load never go to an earlier one that is still polling.
(function () {
  const load = new URLSearchParams(location.search).get("load");
  const root = document.documentElement;
  if (load) root.dataset.page = root.dataset.page + "-" + load;
})();

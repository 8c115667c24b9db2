// The page's charts, drawn off the page's main thread: the chart library
// (Vega and Vega-Lite, about 770 KB of script) is compiled here, each
// Vega-Lite spec is compiled and laid out here by a headless Vega view, and
// only its SVG text goes back to the page, which shows it as an image. The
// library's compiling and a chart's layout would otherwise block the page
// for a few hundred milliseconds.
//
// Request: {id, spec} (Vega-Lite); reply: {id, svg} or {id, failed}.

// Vega measures the width of its labels with a canvas it makes when it
// loads; a worker has no document, so it is lent one for the loading that
// makes an OffscreenCanvas, and the labels are measured as in the page.
self.document = { createElement: () => new OffscreenCanvas(1, 1) };
importScripts('vendor/vega.min.js', 'vendor/vega-lite.min.js');
delete self.document;

onmessage = async (event) => {
  const { id, spec } = event.data;
  try {
    const compiled = self.vegaLite.compile(spec).spec;
    // The expression interpreter rather than generated functions: the page's
    // Content-Security-Policy allows no eval.
    const view = new self.vega.View(self.vega.parse(compiled, null, { ast: true }), {
      renderer: 'none',
      expr: self.vega.expressionInterpreter,
    });
    const svg = await view.toSVG();
    view.finalize();
    postMessage({ id, svg });
  } catch (error) {
    postMessage({ id, failed: String(error && error.message ? error.message : error) });
  }
};

#pragma once

// The light page view's default style sheet: how each HTML element looks
// before a page's own sheet applies (litehtml knows no defaults of its
// own). It follows what browsers do for the elements recipe pages, the
// front page and the help use.
const char *LightPageMasterCss();

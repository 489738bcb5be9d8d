// menu_exports.h - The File menu's G-code and PNG exports, made on the job panel's worker under
// its busy mark and handed to the menu's exporter.
#pragma once

namespace pelkor {

class JobPanel;
class MacMenu;
class MacWS;

// The program a job would run now, as "Save GCode…" and Export › G-code offer it.
void exportGcodeFromMenu(JobPanel& jobs, MacMenu& menu);
// The shown edges at 10 px/mm, fewer on a bed that would pass 40 megapixels (said in a flash):
// what is drawn is taken now, the drawing and the PNG encoding run on the worker.
void exportPngFromMenu(JobPanel& jobs, MacMenu& menu, MacWS& ws);

}  // namespace pelkor

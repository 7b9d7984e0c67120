#pragma once
// The save dialog of every export (workbooks, contact files): each kind of
// export has its own default name, its file type and extension, and the
// folder its dialog starts in, which is the folder last used for that kind
// (the setting ExportFolders/<key>), else the user's documents folder.
#include <QString>

struct ExportKind {
    QString key;          // names the remembered folder: ExportFolders/<key>
    QString description;  // "Excel Workbook"
    QString extension;    // "xlsx", without the dot

    // "Excel Workbook (*.xlsx) | *.xlsx", as the platform's save dialog takes it.
    QString filter() const;
};

// An Excel workbook export of that key.
ExportKind workbookExport(const QString& key);

// The user's documents folder (made when missing; the home folder when it
// cannot be).
QString documentsFolder();

// Where the dialog of that kind starts: the folder last used for it while it
// still exists, else the documents folder.
QString exportStartFolder(const ExportKind& kind);

// name with ".<extension>" added unless it ends with it already (any letter case).
QString withExtension(const QString& name, const QString& extension);

// The save dialog for one export: started in the kind's folder, proposing
// defaultName with the kind's extension. The name chosen gets the extension
// when it was typed without. The dialog asks before it lets an existing file
// be chosen; a name that only the added extension makes an existing file's is
// asked about here (No by default). Empty when the clerk cancelled or said No.
QString chooseExportFile(const ExportKind& kind, const QString& defaultName);

// After the file was written: its folder is remembered for the kind and the
// status bar says "Exported to <path>".
void exportWritten(const ExportKind& kind, const QString& path);

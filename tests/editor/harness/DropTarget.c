/* A drop target in a process of its own, as another program on the desktop would be: a GTK window
   that accepts dropped files ("text/uri-list") and writes what it received to a file.

     velmoranth_drop_target OUTPUT X Y WIDTH HEIGHT

   It writes "ready" when its window is on the screen, then for each drop one line "actions" with
   the drag's offered actions (copy, move, link), one line per URI, and the line "end". */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>

static const char* outputPath;

static void writeLine (const char* text)
{
    FILE* out = fopen (outputPath, "a");

    if (out != NULL)
    {
        fprintf (out, "%s\n", text);
        fclose (out);
    }
}

static void received (GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* data,
                      guint info, guint time, gpointer user)
{
    (void) widget; (void) x; (void) y; (void) info; (void) user;
    const GdkDragAction actions = gdk_drag_context_get_actions (context);
    char line[64];
    snprintf (line, sizeof (line), "actions%s%s%s", (actions & GDK_ACTION_COPY) ? " copy" : "",
              (actions & GDK_ACTION_MOVE) ? " move" : "", (actions & GDK_ACTION_LINK) ? " link" : "");
    writeLine (line);

    gchar** uris = gtk_selection_data_get_uris (data);

    for (gchar** uri = uris; uri != NULL && *uri != NULL; ++uri)
        writeLine (*uri);

    g_strfreev (uris);
    writeLine ("end");
    gtk_drag_finish (context, TRUE, FALSE, time);
}

static gboolean mapped (GtkWidget* widget, GdkEvent* event, gpointer user)
{
    (void) widget; (void) event; (void) user;
    writeLine ("ready");
    return FALSE;
}

int main (int argc, char** argv)
{
    if (argc != 6)
        return 2;

    gtk_init (&argc, &argv);
    outputPath = argv[1];

    GtkWidget* window = gtk_window_new (GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title (GTK_WINDOW (window), "Velmoranth drop target");
    gtk_window_move (GTK_WINDOW (window), atoi (argv[2]), atoi (argv[3]));
    gtk_window_set_default_size (GTK_WINDOW (window), atoi (argv[4]), atoi (argv[5]));

    static const GtkTargetEntry targets[] = { { (gchar*) "text/uri-list", 0, 0 } };
    gtk_drag_dest_set (window, GTK_DEST_DEFAULT_ALL, targets, 1, GDK_ACTION_COPY | GDK_ACTION_MOVE);
    g_signal_connect (window, "drag-data-received", G_CALLBACK (received), NULL);
    g_signal_connect (window, "map-event", G_CALLBACK (mapped), NULL);
    g_signal_connect (window, "destroy", G_CALLBACK (gtk_main_quit), NULL);

    gtk_widget_show_all (window);
    gtk_main();
    return 0;
}

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>ClipboardWatch</name>
    <message>
        <source>Added from the clipboard: %1</source>
        <translation>Ajouté depuis le presse-papiers&#xa0;: %1</translation>
    </message>
    <message>
        <source>Added: %1</source>
        <translation>Ajouté&#xa0;: %1</translation>
    </message>
    <message>
        <source>%1 addresses added from the clipboard</source>
        <translation>%1 adresses ajoutées depuis le presse-papiers</translation>
    </message>
    <message>
        <source>%1 addresses added</source>
        <translation>%1 adresses ajoutées</translation>
    </message>
</context>
<context>
    <name>FileError</name>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>Impossible de lire %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Impossible d’écrire %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Impossible de créer le fichier «&#xa0;%1&#xa0;». %2</translation>
    </message>
    <message>
        <source>Some lines of %1 are not headers and are left out:
%2</source>
        <translation>Certaines lignes de %1 ne sont pas des en-têtes et sont ignorées&#xa0;:
%2</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>Impossible d’écrire dans %1</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Impossible d’ouvrir le fichier «&#xa0;%1&#xa0;». %2</translation>
    </message>
    <message>
        <source>Cannot read file &quot;%1&quot;. %2</source>
        <translation>Impossible de lire le fichier «&#xa0;%1&#xa0;». %2</translation>
    </message>
</context>
<context>
    <name>RunProgress</name>
    <message>
        <source>%1/s</source>
        <translation>%1/s</translation>
    </message>
    <message>
        <source>%1 left</source>
        <translation>reste %1</translation>
    </message>
</context>
<context>
    <name>RunStatus</name>
    <message>
        <source>Downloading %1...</source>
        <translation>Téléchargement de %1...</translation>
    </message>
    <message>
        <source>Downloading %1... (Redirected)</source>
        <translation>Téléchargement de %1... (redirigé)</translation>
    </message>
    <message>
        <source>Downloading: %1 Error: %2 Downloaded: %3 Total: %4</source>
        <translation>En cours&#xa0;: %1 Erreurs&#xa0;: %2 Téléchargés&#xa0;: %3 Total&#xa0;: %4</translation>
    </message>
    <message>
        <source>Downloading: %1 Error: %2 Downloaded: %3 Unchanged: %4 Total: %5</source>
        <translation>En cours&#xa0;: %1 Erreurs&#xa0;: %2 Téléchargés&#xa0;: %3 Inchangés&#xa0;: %4 Total&#xa0;: %5</translation>
    </message>
    <message>
        <source>%1 downloaded, %2 unchanged, %3 failed</source>
        <translation>téléchargés&#xa0;: %1, inchangés&#xa0;: %2, en échec&#xa0;: %3</translation>
    </message>
    <message>
        <source>%1, %2 cancelled</source>
        <translation>%1, annulés&#xa0;: %2</translation>
    </message>
    <message>
        <source>Stopped: %1 downloaded, %2 unchanged, %3 failed, %4 not fetched</source>
        <translation>Arrêté&#xa0;— téléchargés&#xa0;: %1, inchangés&#xa0;: %2, en échec&#xa0;: %3, non récupérés&#xa0;: %4</translation>
    </message>
    <message>
        <source>Stopped: %1 downloaded, %2 failed, %3 not fetched</source>
        <translation>Arrêté&#xa0;— téléchargés&#xa0;: %1, en échec&#xa0;: %2, non récupérés&#xa0;: %3</translation>
    </message>
    <message>
        <source>%1 sec</source>
        <translation>%1&#xa0;s</translation>
    </message>
</context>
<context>
    <name>SaveCsv</name>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>Fichiers CSV (*.csv)</translation>
    </message>
    <message>
        <source>Confirm Save As</source>
        <translation>Confirmer l’enregistrement</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 existe déjà.
Voulez-vous le remplacer&#xa0;?</translation>
    </message>
    <message>
        <source>ERROR</source>
        <translation>ERREUR</translation>
    </message>
</context>
<context>
    <name>StandardError</name>
    <message>
        <source>Unknown error</source>
        <translation>Erreur inconnue</translation>
    </message>
</context>
<context>
    <name>SystemDesktop</name>
    <message>
        <source>Text File (*.txt) (*.txt)</source>
        <translation>Fichier texte (*.txt) (*.txt)</translation>
    </message>
    <message>
        <source>Any File (*.*) (*)</source>
        <translation>Tous les fichiers (*.*) (*)</translation>
    </message>
    <message>
        <source>Encoding:</source>
        <translation>Encodage&#xa0;:</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::DesktopNotifier</name>
    <message>
        <source>Open Folder</source>
        <translation>Ouvrir le dossier</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::RunView</name>
    <message>
        <source>Transfers</source>
        <translation>Transferts</translation>
    </message>
    <message>
        <source>%1 downloaded, %2 failed</source>
        <translation>téléchargés&#xa0;: %1, en échec&#xa0;: %2</translation>
    </message>
    <message>
        <source>%1 downloaded, %2 unchanged, %3 failed</source>
        <translation>téléchargés&#xa0;: %1, inchangés&#xa0;: %2, en échec&#xa0;: %3</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TAppForm</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Clear URL List</source>
        <translation>&amp;Vider la liste d’URL</translation>
    </message>
    <message>
        <source>&amp;Load URL List...</source>
        <translation>&amp;Ouvrir une liste d’URL...</translation>
    </message>
    <message>
        <source>&amp;Save URL List...</source>
        <translation>&amp;Enregistrer la liste d’URL...</translation>
    </message>
    <message>
        <source>&amp;Verify with Checksums...</source>
        <translation>Vérifier avec des sommes de &amp;contrôle...</translation>
    </message>
    <message>
        <source>&amp;Retry Failed Lines</source>
        <translation>&amp;Réessayer les lignes en échec</translation>
    </message>
    <message>
        <source>Save Run Re&amp;port...</source>
        <translation>Enregistrer le ra&amp;pport d’exécution...</translation>
    </message>
    <message>
        <source>Show C&amp;hanges...</source>
        <translation>Afficher les &amp;modifications...</translation>
    </message>
    <message>
        <source>H&amp;istory...</source>
        <translation>&amp;Historique...</translation>
    </message>
    <message>
        <source>Chec&amp;k List...</source>
        <translation>Vérifier &amp;la liste...</translation>
    </message>
    <message>
        <source>URL &amp;Grabber...</source>
        <translation>Collecteur d’&amp;URL...</translation>
    </message>
    <message>
        <source>Sche&amp;duler...</source>
        <translation>Pla&amp;nificateur...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>É&amp;dition</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>Co&amp;uper</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copier</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>C&amp;oller</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Supprimer</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Tout sélectionner</translation>
    </message>
    <message>
        <source>&amp;Expand Ranges...</source>
        <translation>&amp;Développer les plages...</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>&amp;Display Settings</source>
        <translation>Afficher les &amp;réglages</translation>
    </message>
    <message>
        <source>&amp;Retry Failed Downloads</source>
        <translation>Réessayer les téléchargements en éc&amp;hec</translation>
    </message>
    <message>
        <source>&amp;Keep Connections Open</source>
        <translation>&amp;Garder les connexions ouvertes</translation>
    </message>
    <message>
        <source>&amp;Simultaneous Downloads...</source>
        <translation>Téléchargements &amp;simultanés...</translation>
    </message>
    <message>
        <source>&amp;Connections per Host...</source>
        <translation>&amp;Connexions par hôte...</translation>
    </message>
    <message>
        <source>&amp;Limit Download Speed...</source>
        <translation>&amp;Limiter la vitesse de téléchargement...</translation>
    </message>
    <message>
        <source>Pi&amp;eces per File...</source>
        <translation>Seg&amp;ments par fichier...</translation>
    </message>
    <message>
        <source>Skip &amp;Unchanged Files</source>
        <translation>&amp;Ignorer les fichiers inchangés</translation>
    </message>
    <message>
        <source>Resume &amp;Interrupted Downloads</source>
        <translation>Re&amp;prendre les téléchargements interrompus</translation>
    </message>
    <message>
        <source>Use Server File &amp;Names</source>
        <translation>&amp;Utiliser les noms de fichier du serveur</translation>
    </message>
    <message>
        <source>Keep Non-&amp;ASCII Letters</source>
        <translation>Conserver les lettres &amp;non ASCII</translation>
    </message>
    <message>
        <source>&amp;Proxy...</source>
        <translation>Pro&amp;xy...</translation>
    </message>
    <message>
        <source>C&amp;ookies...</source>
        <translation>Coo&amp;kies...</translation>
    </message>
    <message>
        <source>&amp;Headers...</source>
        <translation>&amp;En-têtes...</translation>
    </message>
    <message>
        <source>Reset to De&amp;faults...</source>
        <translation>Rétablir les valeurs par &amp;défaut...</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>&amp;Online Help</source>
        <translation>Aide en &amp;ligne</translation>
    </message>
    <message>
        <source>&amp;Update Notifications</source>
        <translation>Notifications de &amp;mise à jour</translation>
    </message>
    <message>
        <source>Send &amp;Feedback...</source>
        <translation>Envoyer des &amp;commentaires...</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>À &amp;propos...</translation>
    </message>
    <message>
        <source>URL Grabber</source>
        <translation>Collecteur d’URL</translation>
    </message>
    <message>
        <source>Scheduler</source>
        <translation>Planificateur</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Vider la liste</translation>
    </message>
    <message>
        <source>Load List</source>
        <translation>Charger la liste</translation>
    </message>
    <message>
        <source>Save List</source>
        <translation>Enregistrer la liste</translation>
    </message>
    <message>
        <source>URL List</source>
        <translation>Liste d’URL</translation>
    </message>
    <message>
        <source>Error Log</source>
        <translation>Journal des erreurs</translation>
    </message>
    <message>
        <source>Transfers</source>
        <translation>Transferts</translation>
    </message>
    <message>
        <source>User Agent:</source>
        <translation>User-Agent&#xa0;:</translation>
    </message>
    <message>
        <source>Output Filename Format:</source>
        <translation>Format des noms de fichier&#xa0;:</translation>
    </message>
    <message>
        <source>Full URL</source>
        <translation>URL complète</translation>
    </message>
    <message>
        <source>Include Parameters</source>
        <translation>Inclure les paramètres</translation>
    </message>
    <message>
        <source>Save to Folder:</source>
        <translation>Dossier cible&#xa0;:</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Parcourir...</translation>
    </message>
    <message>
        <source>Explore</source>
        <translation>Explorer</translation>
    </message>
    <message>
        <source>DOWNLOAD ALL</source>
        <translation>TOUT TÉLÉCHARGER</translation>
    </message>
    <message>
        <source>Multi-Threaded</source>
        <translation>Multithread</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Écraser</translation>
    </message>
    <message>
        <source>Display Errors</source>
        <translation>Afficher les erreurs</translation>
    </message>
    <message>
        <source>Lines of a multi-threaded run downloaded at once:</source>
        <translation>Lignes téléchargées en même temps en mode multithread&#xa0;:</translation>
    </message>
    <message>
        <source>Automatic (%1)</source>
        <translation>Automatique (%1)</translation>
    </message>
    <message>
        <source>Transfers to one server at once (default %1):</source>
        <translation>Transferts simultanés vers un même serveur (par défaut&#xa0;: %1)&#xa0;:</translation>
    </message>
    <message>
        <source>Pieces of one large file fetched at once (1: one connection):</source>
        <translation>Segments d’un gros fichier récupérés en même temps (1&#xa0;: une seule connexion)&#xa0;:</translation>
    </message>
    <message>
        <source>Download speed of the whole run, in KiB/s:</source>
        <translation>Vitesse de téléchargement de l’ensemble, en Kio/s&#xa0;:</translation>
    </message>
    <message>
        <source>No limit</source>
        <translation>Aucune limite</translation>
    </message>
    <message>
        <source>Create Folder</source>
        <translation>Créer le dossier</translation>
    </message>
    <message>
        <source>The folder %1 does not exist.
Do you want to create it?</source>
        <translation>Le dossier %1 n’existe pas.
Voulez-vous le créer&#xa0;?</translation>
    </message>
    <message>
        <source>WARNING</source>
        <translation>AVERTISSEMENT</translation>
    </message>
    <message>
        <source>Cannot write to folder: %1

Please change the location or run the application with administrator privileges!</source>
        <translation>Impossible d’écrire dans le dossier&#xa0;: %1

Veuillez choisir un autre emplacement ou lancer l’application avec les droits d’administrateur&#xa0;!</translation>
    </message>
    <message>
        <source>Verify with Checksums</source>
        <translation>Vérifier avec des sommes de contrôle</translation>
    </message>
    <message>
        <source>Cannot read the checksums file %1: %2

Choose another in File &gt; Verify with Checksums..., or clear it there to download without checking.</source>
        <translation>Impossible de lire le fichier de sommes de contrôle %1&#xa0;: %2

Choisissez-en un autre dans Fichier &gt; Vérifier avec des sommes de contrôle..., ou retirez-le pour télécharger sans vérification.</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>ARRÊTER</translation>
    </message>
    <message>
        <source>STOPPING...</source>
        <translation>ARRÊT EN COURS...</translation>
    </message>
    <message>
        <source>Save Run Report</source>
        <translation>Enregistrer le rapport d’exécution</translation>
    </message>
    <message>
        <source>ERROR</source>
        <translation>ERREUR</translation>
    </message>
    <message>
        <source>Select folder:</source>
        <translation>Choisir un dossier&#xa0;:</translation>
    </message>
    <message>
        <source>Restart Application?</source>
        <translation>Redémarrer l’application&#xa0;?</translation>
    </message>
    <message>
        <source>URL Gra&amp;bber</source>
        <translation>&amp;Collecteur d’URL</translation>
    </message>
    <message>
        <source>&amp;Scheduler</source>
        <translation>&amp;Planificateur</translation>
    </message>
    <message>
        <source>&amp;Clear List</source>
        <translation>&amp;Vider la liste</translation>
    </message>
    <message>
        <source>Lo&amp;ad List</source>
        <translation>C&amp;harger la liste</translation>
    </message>
    <message>
        <source>Save Lis&amp;t</source>
        <translation>&amp;Enregistrer la liste</translation>
    </message>
    <message>
        <source>Full &amp;URL</source>
        <translation>&amp;URL complète</translation>
    </message>
    <message>
        <source>&amp;Include Parameters</source>
        <translation>Inclure les paramè&amp;tres</translation>
    </message>
    <message>
        <source>Bro&amp;wse...</source>
        <translation>Parcou&amp;rir...</translation>
    </message>
    <message>
        <source>E&amp;xplore</source>
        <translation>E&amp;xplorer</translation>
    </message>
    <message>
        <source>&amp;Multi-Threaded</source>
        <translation>&amp;Multithread</translation>
    </message>
    <message>
        <source>O&amp;verwrite</source>
        <translation>Écra&amp;ser</translation>
    </message>
    <message>
        <source>Dis&amp;play Errors</source>
        <translation>Aff&amp;icher les erreurs</translation>
    </message>
    <message>
        <source>URL &amp;List</source>
        <translation>&amp;Liste d’URL</translation>
    </message>
    <message>
        <source>Error Lo&amp;g</source>
        <translation>&amp;Journal des erreurs</translation>
    </message>
    <message>
        <source>Tra&amp;nsfers</source>
        <translation>Tra&amp;nsferts</translation>
    </message>
    <message>
        <source>Use&amp;r Agent:</source>
        <translation>User-A&amp;gent&#xa0;:</translation>
    </message>
    <message>
        <source>Save to Fol&amp;der:</source>
        <translation>Dossier ci&amp;ble&#xa0;:</translation>
    </message>
    <message>
        <source>Save to Folder</source>
        <translation>Dossier cible</translation>
    </message>
    <message>
        <source>User Agent</source>
        <translation>User-Agent</translation>
    </message>
    <message>
        <source>Lists</source>
        <translation>Listes</translation>
    </message>
    <message>
        <source>Download Progress</source>
        <translation>Progression du téléchargement</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Menu Bar</source>
        <translation>Barre de menus</translation>
    </message>
    <message>
        <source>URL List Horizontal Scroll Bar</source>
        <translation>Barre de défilement horizontale de la liste d’URL</translation>
    </message>
    <message>
        <source>URL List Vertical Scroll Bar</source>
        <translation>Barre de défilement verticale de la liste d’URL</translation>
    </message>
    <message>
        <source>Error Log Horizontal Scroll Bar</source>
        <translation>Barre de défilement horizontale du journal des erreurs</translation>
    </message>
    <message>
        <source>Error Log Vertical Scroll Bar</source>
        <translation>Barre de défilement verticale du journal des erreurs</translation>
    </message>
    <message>
        <source>User Agents</source>
        <translation>User-Agents</translation>
    </message>
    <message>
        <source>Starts downloading every line of the URL list, or stops the run going on (F5)</source>
        <translation>Télécharge chaque ligne de la liste d’URL, ou arrête le téléchargement en cours (F5)</translation>
    </message>
    <message>
        <source>&amp;Tray Icon</source>
        <translation>Icône dans la &amp;zone de notification</translation>
    </message>
    <message>
        <source>&amp;Watch Clipboard</source>
        <translation>Sur&amp;veiller le presse-papiers</translation>
    </message>
    <message>
        <source>Ornivex: password of the proxy %1</source>
        <translation>Ornivex&#xa0;: mot de passe du proxy %1</translation>
    </message>
    <message>
        <source>Proxy Password</source>
        <translation>Mot de passe du proxy</translation>
    </message>
    <message>
        <source>Password for the proxy %1:</source>
        <translation>Mot de passe pour le proxy %1&#xa0;:</translation>
    </message>
    <message>
        <source>IMPORTANT</source>
        <translation>IMPORTANT</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TrayIcon</name>
    <message>
        <source>Show</source>
        <translation>Afficher</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
</context>
</TS>
